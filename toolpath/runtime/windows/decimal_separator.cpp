// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/decimal_separator.h"

#include <windows.h>

namespace korvane {
namespace {

// The decimal separator of the user's regional settings, when it is one
// character of one byte; '.' otherwise, and when the settings cannot be
// read.
char SeparatorFromUserSettings() {
  wchar_t separator[LOCALE_NAME_MAX_LENGTH] = {};
  const int length =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, LOCALE_NAME_MAX_LENGTH);
  // The length counts the terminating null.
  if (length != 2 || separator[0] == 0 || separator[0] > 0x7F)
    return '.';
  return static_cast<char>(separator[0]);
}

bool &PointKept() {
  static bool kept = false;
  return kept;
}

char &CurrentSeparator() {
  static char separator = SeparatorFromUserSettings();
  return separator;
}

} // namespace

char DecimalSeparator() { return CurrentSeparator(); }

void ReadDecimalSeparator() { CurrentSeparator() = PointKept() ? '.' : SeparatorFromUserSettings(); }

void KeepDecimalPoint() {
  PointKept() = true;
  CurrentSeparator() = '.';
}

bool DecimalPointKept() { return PointKept(); }

void SetDecimalSeparator(char separator) { CurrentSeparator() = separator; }

} // namespace korvane
