// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/number_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

#include "tests/number_reference.h"

namespace korvane {
namespace {

std::string Fixed(long double value, char separator = ',') {
  char text[NumberTextCapacity];
  return {text, AppendFixed(text, value, separator)};
}

// The same value written through the double overload; only for values that
// a double holds exactly.
std::string FixedOfDouble(long double value) {
  char text[NumberTextCapacity];
  return {text, AppendFixed(text, static_cast<double>(value), ',')};
}

bool IsDouble(long double value) {
  return static_cast<long double>(static_cast<double>(value)) == value;
}

std::string General(long double value, char separator = ',') {
  char text[NumberTextCapacity];
  return {text, AppendGeneral(text, value, separator)};
}

struct FormCase {
  long double Value;
  const char *FixedText;
  const char *GeneralText;
};

// Values are doubles unless marked L; each row with the comma separator.
const FormCase FormCases[] = {
    {30.0, "30,000", "30"},
    {0.5, "0,500", "0,5"},
    {-1.25, "-1,250", "-1,25"},
    {0.0625, "0,063", "0,0625"},
    {-0.0625, "-0,063", "-0,0625"},
    {-0.0004, "0,000", "-0,0004"},
    {2.0005, "2,001", "2,0005"},
    {1.0005, "1,000", "1,0005"},
    {1.0 / 3.0, "0,333", "0,333333333333333"},
    {1.5e20, "1,5E20", "1,5E20"},
    {0.00001, "0,000", "1E-5"},
    {0.000015, "0,000", "1,5E-5"},
    {0.0, "0,000", "0"},
    {-0.0, "0,000", "0"},
    {1.0, "1,000", "1"},
    {9.9995, "9,999", "9,9995"},    // stored just below the half
    {19.9995, "20,000", "19,9995"}, // stored just above the half
    {999.9996, "1000,000", "999,9996"},
    {-0.0005, "-0,001", "-0,0005"},
    {0.0001, "0,000", "0,0001"},
    {1e15, "1000000000000000,000", "1E15"},
    {123456789012345.0, "123456789012345,000", "123456789012345"},
    {1234567890123456.0, "1234567890123456,000", "1,23456789012346E15"},
    {999999999999999.5, "999999999999999,500", "1E15"},
    {1e18, "1E18", "1E18"},
    {999999999999999999.9L, "1E18", "1E18"},
    {1e-300, "0,000", "1E-300"},
    {DBL_MAX, "1,79769313486232E308", "1,79769313486232E308"},
    {DBL_TRUE_MIN, "0,000", "4,94065645841247E-324"},
    {LDBL_MAX, "1,18973149535723E4932", "1,18973149535723E4932"},
    {14.994860000000000001L, "14,995", "14,99486"},
};

TEST(NumberText, FormsMatchTheTable) {
  for (const FormCase &row : FormCases) {
    EXPECT_EQ(Fixed(row.Value), row.FixedText) << static_cast<double>(row.Value);
    if (IsDouble(row.Value)) {
      EXPECT_EQ(FixedOfDouble(row.Value), row.FixedText) << static_cast<double>(row.Value);
    }
    EXPECT_EQ(General(row.Value), row.GeneralText) << static_cast<double>(row.Value);
  }
}

// Both forms may use their whole room as scratch, but never a byte past it;
// the longest texts are as long as their named lengths say, not shorter.
TEST(NumberText, LongestTextsStayWithinTheirRoom) {
  constexpr char Guard = '#';
  std::ptrdiff_t longestFixed = 0;
  std::ptrdiff_t longestGeneral = 0;
  for (const long double value : {-LDBL_MAX, -LDBL_TRUE_MIN, -999999999999999999.4L,
                                  -123456789012345678.0L, -0x1p43L, -9.9995L, -5e-5L, -7e15L}) {
    char room[NumberTextCapacity + 8];
    std::fill(std::begin(room), std::end(room), Guard);
    char *fixedEnd = AppendFixed(room, value, ',');
    EXPECT_EQ(std::string(room + 0, fixedEnd), reference::Fixed(value, ','));
    EXPECT_EQ(std::string(room + NumberTextCapacity, 8), std::string(8, Guard));
    longestFixed = std::max(longestFixed, fixedEnd - room);
    std::fill(std::begin(room), std::end(room), Guard);
    char *generalEnd = AppendGeneral(room, value, ',');
    EXPECT_EQ(std::string(room + 0, generalEnd), reference::General(value, ','));
    EXPECT_EQ(std::string(room + NumberTextCapacity, 8), std::string(8, Guard));
    longestGeneral = std::max(longestGeneral, generalEnd - room);
  }
  EXPECT_EQ(longestFixed, static_cast<std::ptrdiff_t>(LongestNumberText));
  EXPECT_EQ(longestGeneral, static_cast<std::ptrdiff_t>(LongestGeneralText));
}

// A one-digit whole number or exponent ends the text with the slack byte
// written just past it, never further.
TEST(NumberText, SingleDigitsWriteOneByteOfSlack) {
  constexpr char Guard = '#';
  const struct {
    long double Value;
    bool Fixed;
    const char *Text;
  } rows[] = {{5, false, "5"},        {1e20L, false, "1E20"},
              {1e-5L, false, "1E-5"}, {-2e300L, false, "-2E300"},
              {0.5L, true, "0,500"},  {1e20L, true, "1E20"}};
  for (const auto &row : rows) {
    char room[NumberTextCapacity + 8];
    std::fill(std::begin(room), std::end(room), Guard);
    char *end = row.Fixed ? AppendFixed(room, row.Value, ',') : AppendGeneral(room, row.Value, ',');
    EXPECT_EQ(std::string(room + 0, end), row.Text);
    const auto used = static_cast<std::size_t>(end - room) + NumberTextSlack;
    EXPECT_EQ(std::string(room + used, sizeof room - used), std::string(sizeof room - used, Guard))
        << row.Text;
  }
}

TEST(NumberText, PointSeparatorChangesOnlyTheSeparator) {
  EXPECT_EQ(Fixed(-1.25, '.'), "-1.250");
  EXPECT_EQ(General(0.5, '.'), "0.5");
  EXPECT_EQ(General(1.5e20, '.'), "1.5E20");
  EXPECT_EQ(General(0.000015, '.'), "1.5E-5");
}

// Values that stress the roundings: halves at the fourth decimal and at the
// fifteenth digit, halves that carry into a new digit (9,9995), and the
// edges of the quick rounding's range, each with its neighbours.
std::vector<long double> HalfwayValues() {
  std::vector<long double> values;
  for (int thousandths = 0; thousandths < 3000; thousandths += 7) {
    const double half = thousandths / 1000.0 + 0.0005;
    values.push_back(half);
    values.push_back(std::nextafter(half, 0.0));
    values.push_back(std::nextafter(half, 1e9));
    values.push_back(static_cast<long double>(thousandths) / 1000 + 0.0005L);
  }
  for (double power = 1; power < 1e16; power *= 10) {
    const double carry = power - 0.0005;
    values.push_back(carry);
    values.push_back(std::nextafter(carry, 0.0));
    values.push_back(std::nextafter(carry, 1e300));
    values.push_back(static_cast<long double>(power) - 0.0005L);
  }
  for (const long double edge : {0x1p43L, 0x1p-60L, 4e-4L, 0x1p-11L}) {
    values.push_back(edge);
    values.push_back(std::nextafter(edge, 0.0L));
    values.push_back(std::nextafter(edge, 1e300L));
  }
  for (double base = 1e-4; base < 1e18; base *= 10) {
    const double half = base * 1.000000000000005;
    values.push_back(half);
    values.push_back(std::nextafter(half, 0.0));
    values.push_back(std::nextafter(half, 1e300));
  }
  return values;
}

std::vector<long double> RandomValues() {
  std::mt19937_64 engine(20261215);
  std::vector<long double> values;
  std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
  std::uniform_int_distribution<int> power(-12, 22);
  for (int i = 0; i < 40000; ++i) {
    values.push_back(coordinate(engine));
    values.push_back(coordinate(engine) * std::pow(10.0, power(engine)));
    const std::uint64_t bits = engine();
    double anyDouble;
    std::memcpy(&anyDouble, &bits, sizeof anyDouble);
    if (std::isfinite(anyDouble))
      values.push_back(anyDouble);
    values.push_back(static_cast<long double>(coordinate(engine)) * coordinate(engine) / 7);
  }
  return values;
}

TEST(NumberText, AgreesWithExactReferenceOnHalfwayAndRandomValues) {
  std::vector<long double> values = HalfwayValues();
  const std::vector<long double> random = RandomValues();
  values.insert(values.end(), random.begin(), random.end());
  int mismatches = 0;
  for (const long double value : values) {
    for (const long double signedValue : {value, -value}) {
      const bool viaDouble = IsDouble(signedValue);
      if (Fixed(signedValue) != reference::Fixed(signedValue, ',') ||
          (viaDouble && FixedOfDouble(signedValue) != reference::Fixed(signedValue, ',')) ||
          General(signedValue) != reference::General(signedValue, ',')) {
        ADD_FAILURE() << std::hexfloat << signedValue << ": " << Fixed(signedValue) << " ("
                      << (viaDouble ? FixedOfDouble(signedValue) : "not a double") << ") / "
                      << reference::Fixed(signedValue, ',') << ", " << General(signedValue) << " / "
                      << reference::General(signedValue, ',');
        if (++mismatches == 10)
          return;
      }
    }
  }
}

} // namespace
} // namespace korvane
