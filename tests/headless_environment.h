// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "tests/locale_guard.h"

namespace korvane::testing {

// The environment a started program gets on a machine without a screen
// (no display, no Qt platform) whose numbers use the decimal separator of
// the named locale ("hu_HU.UTF-8": a comma, "en_US.UTF-8": a point). On
// POSIX systems that is LC_ALL (with LOCPATH where the tests' locales were
// made, when not in the system's place) and a plain PATH. On Windows a
// program reads the separator from the user's regional settings, which are
// set here through the guard, which puts them back.
std::vector<std::string> Headless(LocaleGuard &guard, const std::string &locale);

} // namespace korvane::testing
