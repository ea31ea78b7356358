// SPDX-License-Identifier: GPL-3.0-or-later
// The window reads the decimal separator again when Windows announces a
// change of the regional settings, and only then.
#include <QApplication>
#include <gtest/gtest.h>
#include <windows.h>

#include "app/windows/regional_settings_filter.h"
#include "runtime/decimal_separator.h"
#include "tests/locale_guard.h"
#include "tests/recording_messages.h"
#include "window/main_window.h"

namespace korvane {
namespace {

// Delivers a WM_SETTINGCHANGE naming `area` to the filter, as Qt delivers
// the messages of its windows.
bool Announce(RegionalSettingsFilter &filter, const wchar_t *area) {
  MSG message{};
  message.message = WM_SETTINGCHANGE;
  message.lParam = reinterpret_cast<LPARAM>(area);
  return filter.nativeEventFilter("windows_generic_MSG", &message, nullptr);
}

class RegionalSettingsTest : public ::testing::Test {
protected:
  testing::LocaleGuard Guard;
  testing::RecordingMessages Messages;
  TForm1 Form{Messages};
  RegionalSettingsFilter Filter{Form};
};

TEST_F(RegionalSettingsTest, AChangeOfTheRegionalSettingsReadsTheSeparatorAgain) {
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
  SetDecimalSeparator('.');
  EXPECT_FALSE(Announce(Filter, L"intl"));
  EXPECT_EQ(DecimalSeparator(), ',');
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L"."));
  EXPECT_FALSE(Announce(Filter, L"intl"));
  EXPECT_EQ(DecimalSeparator(), '.');
}

TEST_F(RegionalSettingsTest, OtherSettingsLeaveTheSeparator) {
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
  SetDecimalSeparator('.');
  EXPECT_FALSE(Announce(Filter, L"Policy"));
  EXPECT_FALSE(Announce(Filter, nullptr));
  EXPECT_EQ(DecimalSeparator(), '.');
}

} // namespace
} // namespace korvane
