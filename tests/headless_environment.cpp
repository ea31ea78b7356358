// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/headless_environment.h"

#include <cstdlib>

namespace korvane::testing {

std::vector<std::string> Headless(LocaleGuard &, const std::string &locale) {
  std::vector<std::string> environment{"LC_ALL=" + locale, "PATH=/usr/bin:/bin"};
  if (const char *path = std::getenv("LOCPATH"))
    environment.push_back(std::string("LOCPATH=") + path);
  return environment;
}

} // namespace korvane::testing
