// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace korvane::testing {

// Keeps the locale environment (LC_ALL, LC_NUMERIC, LANG), the process
// locale and Korvane's decimal separator as they were when it was made, and
// puts all of them back when it goes, also when a test fails half-way.
class LocaleGuard {
public:
  LocaleGuard();
  ~LocaleGuard();
  LocaleGuard(const LocaleGuard &) = delete;
  LocaleGuard &operator=(const LocaleGuard &) = delete;

  // Sets the process locale as an application does, from the environment
  // with LC_ALL set to name; false when the locale is not installed.
  bool UseProcessLocale(const char *name);

private:
  std::optional<std::string> All;
  std::optional<std::string> Numeric;
  std::optional<std::string> Language;
  std::string ProcessLocale;
  char Separator;
};

} // namespace korvane::testing
