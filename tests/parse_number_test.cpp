// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/parse_number.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>

#include "tests/error_text.h"

#include "runtime/floating_point_error.h"
#include "numbers/number_text.h"
#include "numbers/written_value.h"

namespace korvane {
namespace {

// Checks which texts ParseNumber reads, the exact value each gives, and which error a refused or
// too large one raises. Accepted texts are compared without tolerance, texts outside the grammar
// must throw ConversionError, and values past the double range FloatingPointError. The last test
// joins reading to writing by sending seeded random doubles through AppendGeneral and back.
struct ParseCase {
  const char *Text;
  double Value;
};

// An exponent mark without digits adds nothing, and a lone separator reads as 0. Leading zeros do
// not use up the exponent's limit: 1E0000000005 stays at 5 and gives 100000.
const ParseCase Accepted[] = {
    {"30", 30},
    {"0,5", 0.5},
    {",5", 0.5},
    {"+0,5", 0.5},
    {"-2,25", -2.25},
    {"1,5E2", 150},
    {"1,5e+2", 150},
    {"5,", 5},
    {"1E", 1},
    {"1E+", 1},
    {",", 0},
    {"  30  ", 30},
    {"0,1", 0.1},
    {"2,0005", 2.0005},
    {"1E-3", 0.001},
    {"1E0000000005", 100000},
    {"00012,50000", 12.5},
    {"9999999999999999999", 9999999999999999999.0}, // the most digits read as one integer
    {"99999999999999999999", 1e20},                  // one more than a 64-bit integer holds
    {"123456789012345678901234567890", 123456789012345678901234567890.0},
    {"1E-400", 0},
    {"1E-500", 0}, // its last digit read while the exponent was still below 500
    {"1,7976931348623157E308", DBL_MAX},
    {"4,9406564584124654E-324", DBL_TRUE_MIN},
    {"0,1234567890123456789012345678901234567890", 0.12345678901234568},
};

TEST(ParseNumber, AcceptsTheGrammar) {
  for (const ParseCase &row : Accepted)
    EXPECT_EQ(ParseNumber(row.Text, ','), row.Value) << row.Text;
}

// -0.0 == 0.0 holds, so EXPECT_EQ would miss a lost sign; signbit sees it.
TEST(ParseNumber, NegativeZeroKeepsItsSign) {
  EXPECT_TRUE(std::signbit(ParseNumber("-0", ',')));
  EXPECT_TRUE(std::signbit(ParseNumber("-,", ',')));
}

TEST(ParseNumber, UsesOnlyTheGivenSeparator) {
  EXPECT_EQ(ParseNumber("1.5", '.'), 1.5);
  EXPECT_THROW(ParseNumber("1,5", '.'), ConversionError);
  EXPECT_THROW(ParseNumber("1.5", ','), ConversionError);
}

TEST(ParseNumber, RefusesTextsOutsideTheGrammar) {
  // Spaces may surround a number but not split it, and a tab does not count as one. 1E4999 fails
  // by size: at 499 one more digit is still read.
  const char *refused[] = {"1.5",   "1 000", "-",    "+",    "E5",     "0x10",   "INF",  "NAN",
                           "",      "   ",   "\t30", "30\t", "- 5",    "1E5000", "1,5,", ",,",
                           "1E5E5", "1EE",   "e",    "5 ,",  "1E4999", "é",
                           "1E-5000"}; // a digit after the exponent reached 500: not read
  for (const char *text : refused)
    EXPECT_THROW(ParseNumber(text, ','), ConversionError) << text;
}

TEST(ParseNumber, ConversionErrorQuotesTheWholeText) {
  EXPECT_EQ(testing::ErrorTextOf<ConversionError>([] { ParseNumber("  0x10 ", ','); }),
            "'  0x10 ' is not a valid floating point value");
}

// 1,8E308 lies just above DBL_MAX, about 1,7977E308. All four values still fit an extended type
// reaching about 1E4932.
TEST(ParseNumber, ValueBeyondDoubleRangeIsOverflow) {
  for (const char *text : {"1E400", "-1E400", "1E499", "1,8E308"})
    EXPECT_EQ(testing::ErrorTextOf<FloatingPointError>([&] { ParseNumber(text, ','); }),
              "Floating point overflow")
        << text;
}

TEST(ParseNumber, ValueBeyondExtendedRangeIsConversionError) {
  EXPECT_THROW(ParseNumber("1E4933", ','), ConversionError);
  // Without an exponent, the digits alone pass the range.
  EXPECT_THROW(ParseNumber(std::string(5000, '9'), ','), ConversionError);
}

// Every double written in the general form reads back as a double within the
// form's 15 significant digits.
TEST(ParseNumber, ReadsBackTheGeneralForm) {
  std::mt19937_64 engine(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> power(-300, 300);
  for (int i = 0; i < 20000; ++i) {
    const double value = mantissa(engine) * std::pow(10.0, power(engine));
    char text[NumberTextCapacity];
    // The string's extent comes from what AppendGeneral returns, not from a terminating zero.
    const std::string written(text, AppendGeneral(text, value, ','));
    const double read = ParseNumber(written, ',');
    // Rounding to 15 digits moves a value by at most 5e-15 of its size, so 1e-14 leaves room.
    EXPECT_NEAR(read, value, std::fabs(value) * 1e-14) << written;
    char again[NumberTextCapacity];
    // Stricter than the tolerance: a double keeps any 15-digit decimal, so the same text must come
    // out again.
    EXPECT_EQ(std::string(again, AppendGeneral(again, read, ',')), written);
  }
}

} // namespace
} // namespace korvane

namespace korvane {
namespace {

// What a reader takes a number Korvane wrote for: exactly the nearest double
// for the fixed form's texts, and beyond the double range what a correctly
// rounding reader takes (strtod in the "C" locale gives the same); nothing
// for a text that is no written number.
TEST(WrittenValue, IsWhatACorrectlyRoundingReaderTakes) {
  const struct {
    const char *Text;
    char Separator;
    std::optional<double> Value;
  } rows[] = {
      {"-31,451", ',', -31.451},
      {"800", '.', 800.0},
      {"1,5E20", ',', 1.5e20},
      {"1.79769313486232E308", '.', std::numeric_limits<double>::infinity()},
      {"-1,79769313486232E308", ',', -std::numeric_limits<double>::infinity()},
      {"1E-400", '.', 0.0},
      {"12,5", '.', std::nullopt},
      {"", '.', std::nullopt},
  };
  for (const auto &row : rows)
    EXPECT_EQ(WrittenValue(row.Text, row.Separator), row.Value) << row.Text;
}

} // namespace
} // namespace korvane
