// SPDX-License-Identifier: GPL-3.0-or-later
// The decimal separator comes from the user's regional settings, read again
// on request; one that is not a single one-byte character gives way to the
// point.
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

#include "runtime/decimal_separator.h"
#include "tests/locale_guard.h"

namespace korvane {
namespace {

struct Row {
  const wchar_t *Regional;
  char Expected;
};

const Row Rows[] = {
    {L",", ','},
    {L".", '.'},
    {L"\u066B", '.'}, // the Arabic decimal separator: not one byte
    // Above 0x7F even a character below 0x100 takes two bytes in UTF-8:
    // the first such one, and the middle dot.
    {L"\u0080", '.'},
    {L"\u00B7", '.'},
    {L",,", '.'}, // two characters
};

TEST(WindowsDecimalSeparator, FollowsTheRegionalSettings) {
  const testing::LocaleGuard guard;
  for (const Row &row : Rows) {
    SCOPED_TRACE(static_cast<int>(row.Regional[0]));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, row.Regional));
    ReadDecimalSeparator();
    EXPECT_EQ(DecimalSeparator(), row.Expected);
  }
}

TEST(WindowsDecimalSeparator, KeepsTheSeparatorUntilReadAgain) {
  const testing::LocaleGuard guard;
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
  ReadDecimalSeparator();
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L"."));
  EXPECT_EQ(DecimalSeparator(), ',');
  ReadDecimalSeparator();
  EXPECT_EQ(DecimalSeparator(), '.');
}

} // namespace
} // namespace korvane
