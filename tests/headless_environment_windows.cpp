// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/headless_environment.h"

namespace korvane::testing {

std::vector<std::string> Headless(LocaleGuard &guard, const std::string &locale) {
  guard.UseProcessLocale(locale.c_str());
  return {};
}

} // namespace korvane::testing
