// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/classic_locale.h"

#include <cstdlib>

namespace korvane {

locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return classic;
}

long double ReadInClassicLocale(const char *text) {
  return strtold_l(text, nullptr, ClassicLocale());
}

} // namespace korvane
