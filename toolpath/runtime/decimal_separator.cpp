// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/decimal_separator.h"

#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace korvane {
namespace {

char SeparatorFromUserLocale() {
  const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0))
    return '.';
  const char *point = nl_langinfo_l(RADIXCHAR, user);
  const char separator = (point != nullptr && std::strlen(point) == 1) ? point[0] : '.';
  freelocale(user);
  return separator;
}

bool &PointKept() {
  static bool kept = false;
  return kept;
}

char &CurrentSeparator() {
  static char separator = SeparatorFromUserLocale();
  return separator;
}

} // namespace

char DecimalSeparator() { return CurrentSeparator(); }

void ReadDecimalSeparator() { CurrentSeparator() = PointKept() ? '.' : SeparatorFromUserLocale(); }

void KeepDecimalPoint() {
  PointKept() = true;
  CurrentSeparator() = '.';
}

bool DecimalPointKept() { return PointKept(); }

void SetDecimalSeparator(char separator) { CurrentSeparator() = separator; }

} // namespace korvane
