// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/locale_guard.h"

#include <clocale>
#include <string_view>
#include <windows.h>

#include "runtime/decimal_separator.h"

namespace korvane::testing {
namespace {

std::wstring LocaleText(const wchar_t *locale, LCTYPE type) {
  wchar_t text[LOCALE_NAME_MAX_LENGTH] = {};
  return GetLocaleInfoEx(locale, type, text, LOCALE_NAME_MAX_LENGTH) > 0 ? text : L"";
}

void SetRegionalSeparator(const std::wstring &separator) {
  SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator.c_str());
}

// "hu_HU.UTF-8" as Windows names it, "hu-HU".
std::wstring WindowsName(std::string_view name) {
  name = name.substr(0, name.find('.'));
  std::wstring windows(name.begin(), name.end());
  for (wchar_t &letter : windows)
    letter = letter == L'_' ? L'-' : letter;
  return windows;
}

std::wstring SeparatorOf(std::string_view name) {
  if (name == "C" || name.starts_with("C.") || name == "POSIX")
    return L".";
  // Wine's locale data give ps-AF a comma; its decimal separator is the
  // Arabic one, as glibc and the Unicode locale data have it.
  if (name.starts_with("ps_AF"))
    return L"\u066B";
  return LocaleText(WindowsName(name).c_str(), LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE);
}

} // namespace

LocaleGuard::LocaleGuard()
    : RegionalSeparator(LocaleText(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL)),
      ProcessLocale(std::setlocale(LC_ALL, nullptr)), Separator(DecimalSeparator()) {}

LocaleGuard::~LocaleGuard() {
  SetRegionalSeparator(RegionalSeparator);
  std::setlocale(LC_ALL, ProcessLocale.c_str());
  SetDecimalSeparator(Separator);
}

bool LocaleGuard::UseProcessLocale(const char *name) {
  const std::wstring separator = SeparatorOf(name);
  if (separator.empty())
    return false;
  SetRegionalSeparator(separator);
  return std::setlocale(LC_ALL, "") != nullptr;
}

} // namespace korvane::testing
