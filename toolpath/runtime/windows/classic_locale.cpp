// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/classic_locale.h"

#include <clocale>
#include <cstdlib>

namespace korvane {

// The C run-time library keeps a locale of its own for each thread once
// asked to, so the switch is seen by this thread alone.
ClassicLocaleScope::ClassicLocaleScope()
    : PreviousThreadSetting(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
  const char *numbers = std::setlocale(LC_NUMERIC, nullptr);
  PreviousNumbers = numbers != nullptr ? numbers : "C";
  std::setlocale(LC_NUMERIC, "C");
}

ClassicLocaleScope::~ClassicLocaleScope() {
  std::setlocale(LC_NUMERIC, PreviousNumbers.c_str());
  _configthreadlocale(PreviousThreadSetting);
}

long double ReadInClassicLocale(const char *text) {
  const ClassicLocaleScope classic;
  return std::strtold(text, nullptr);
}

} // namespace korvane
