// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/locale_guard.h"
#include "numbers/number_text.h"
#include "numbers/parse_number.h"

namespace korvane {
namespace {

// Values that take every path of the two forms, the C library's exact
// conversion (beyond about 1e18 and below 1e-9) among them.
const long double Values[] = {30,      0.5,      -1.25,      0.0625, 1e20,     -1.5e20,
                              1.72e18, 9.99e17,  1e-12,      -3e-15, 1e300,    -2.5e-300,
                              1e4000L, 6e-4000L, 123456.789, 0.0005, 1.0 / 3.0};

const char *const Texts[] = {"30",
                             "-2,25",
                             "1,5E2",
                             " 1e+300 ",
                             "1E-400",
                             "1,5",
                             "1.5",
                             "123456789012345678901234",
                             "0,000000000000000000000000000001",
                             "4,9E-324",
                             "1E400",
                             "12345678901234567890E-30"};

// What the fixed form, the general form and ParseNumber give, with one
// separator, as text.
std::vector<std::string> Results(char separator) {
  std::vector<std::string> results;
  for (const long double value : Values) {
    char text[NumberTextCapacity];
    results.emplace_back(text, AppendFixed(text, value, separator));
    results.emplace_back(text, AppendGeneral(text, value, separator));
  }
  for (const char *text : Texts) {
    try {
      char number[NumberTextCapacity];
      results.emplace_back(number, AppendGeneral(number, ParseNumber(text, separator), separator));
    } catch (const std::exception &error) {
      results.emplace_back(error.what());
    }
  }
  return results;
}

class HostileProcessLocale : public ::testing::TestWithParam<const char *> {
protected:
  testing::LocaleGuard Guard;
};

// The process locale set as an application sets it must change nothing: the
// results equal those under "C" for the same separator.
TEST_P(HostileProcessLocale, NumbersReadAndWriteAsUnderC) {
  ASSERT_TRUE(Guard.UseProcessLocale("C"));
  const std::vector<std::string> comma = Results(',');
  const std::vector<std::string> point = Results('.');
  ASSERT_TRUE(Guard.UseProcessLocale(GetParam()))
      << GetParam() << " is not installed (scripts/korvane test makes it)";
  EXPECT_EQ(Results(','), comma);
  EXPECT_EQ(Results('.'), point);
}

INSTANTIATE_TEST_SUITE_P(Locales, HostileProcessLocale,
                         ::testing::Values("ps_AF.UTF-8", "fa_IR.UTF-8", "hu_HU.UTF-8",
                                           "de_DE.UTF-8", "C"));

} // namespace
} // namespace korvane
