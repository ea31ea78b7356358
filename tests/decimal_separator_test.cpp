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

TEST_F(UserLocale, HungarianLocaleGivesComma) {
  Use("hu_HU.UTF-8");
  EXPECT_EQ(DecimalSeparator(), ',') << "install the hu_HU.UTF-8 locale (scripts/korvane does)";
}

TEST_F(UserLocale, EnglishLocaleGivesPoint) {
  SetDecimalSeparator(',');
  Use("en_US.UTF-8");
  EXPECT_EQ(DecimalSeparator(), '.');
}

TEST_F(UserLocale, UnknownLocaleFallsBackToPoint) {
  SetDecimalSeparator(',');
  Use("xx_NOWHERE.UTF-8");
  EXPECT_EQ(DecimalSeparator(), '.');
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
