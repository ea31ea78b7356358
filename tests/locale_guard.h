// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace korvane::testing {

// Keeps the locale environment (LC_ALL, LC_NUMERIC, LANG; on Windows the
// decimal separator of the user's regional settings), the process locale
// and Korvane's decimal separator as they were when it was made, and puts
// all of them back when it goes, also when a test fails half-way.
class LocaleGuard {
public:
  LocaleGuard();
  ~LocaleGuard();
  LocaleGuard(const LocaleGuard &) = delete;
  LocaleGuard &operator=(const LocaleGuard &) = delete;

  // Sets the process locale as an application does, from the environment
  // with LC_ALL set to name (on Windows, from the regional settings with the
  // decimal separator of the locale of that name, "hu_HU.UTF-8" standing for
  // hu-HU and "C" for a point); false when the locale is not installed.
  bool UseProcessLocale(const char *name);

private:
  std::optional<std::string> All;
  std::optional<std::string> Numeric;
  std::optional<std::string> Language;
  std::wstring RegionalSeparator;
  std::string ProcessLocale;
  char Separator;
};

} // namespace korvane::testing
