// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <locale.h>

namespace korvane {

// The "C" locale, made once and kept for the life of the process. The C
// library's number conversions take the decimal point from the locale, and a
// host application may set the process locale from the environment (Qt's
// application object does); conversions that must not follow it use this.
locale_t ClassicLocale();

// Reads the number at the start of `text` as strtold does in the "C" locale.
long double ReadInClassicLocale(const char *text);

// Switches the calling thread to the "C" locale for the object's lifetime,
// for conversions that have no variant taking a locale (snprintf). Other
// threads and the process locale are left as they are.
class ClassicLocaleScope {
public:
  ClassicLocaleScope() : Previous(uselocale(ClassicLocale())) {}
  ~ClassicLocaleScope() { uselocale(Previous); }
  ClassicLocaleScope(const ClassicLocaleScope &) = delete;
  ClassicLocaleScope &operator=(const ClassicLocaleScope &) = delete;

private:
  locale_t Previous;
};

} // namespace korvane
