// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/decimal_separator.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/locale_guard.h"

namespace korvane {
namespace {

// Sets LC_ALL for the test; the guard restores the process's state.
class UserLocale : public ::testing::Test {
protected:
  static void Use(const char *name) {
    setenv("LC_ALL", name, 1);
    ReadDecimalSeparator();
  }
  testing::LocaleGuard Guard;
};

// A comma only where the locale's decimal point is one; the point where it
// is a point, where the locale is unknown, or where it is more than a byte.
TEST_F(UserLocale, SeparatorByLocale) {
  const struct {
    const char *Locale;
    char Separator;
  } rows[] = {{"hu_HU.UTF-8", ','},
              {"en_US.UTF-8", '.'},
              {"xx_NOWHERE.UTF-8", '.'},
              {"ps_AF.UTF-8", '.'},
              {"de_DE.UTF-8", ','}};
  for (const auto &row : rows) {
    SetDecimalSeparator(row.Separator == ',' ? '.' : ',');
    Use(row.Locale);
    EXPECT_EQ(DecimalSeparator(), row.Separator)
        << row.Locale << " (scripts/korvane test installs the locales)";
  }
}

TEST_F(UserLocale, NumericCategoryCountsWithoutLcAll) {
  setenv("LC_NUMERIC", "hu_HU.UTF-8", 1);
  unsetenv("LC_ALL");
  ReadDecimalSeparator();
  EXPECT_EQ(DecimalSeparator(), ',');
}

TEST_F(UserLocale, MultiByteDecimalPointGivesPoint) {
  SetDecimalSeparator(',');
  Use("ps_AF.UTF-8");
  EXPECT_EQ(DecimalSeparator(), '.');
}

TEST_F(UserLocale, ProcessLocaleIsLeftAlone) {
  Use("hu_HU.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

} // namespace
} // namespace korvane
