// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/headless_environment.h"

#include <cstdlib>

namespace korvane::testing {

std::vector<std::string> Headless(LocaleGuard &, const std::string &locale) {
  std::vector<std::string> environment{"LC_ALL=" + locale, "PATH=/usr/bin:/bin"};
  // The locales' place, the state directory, and the sanitizers' options
  // (a sanitized run dies of a fault signal as a plain build does).
  for (const char *name : {"LOCPATH", "XDG_STATE_HOME", "ASAN_OPTIONS"})
    if (const char *value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  return environment;
}

} // namespace korvane::testing
