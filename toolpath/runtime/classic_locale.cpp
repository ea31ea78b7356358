// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/classic_locale.h"

namespace korvane {

locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return classic;
}

} // namespace korvane
