// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace korvane {

// Reads the number at the start of `text` as strtold does in the "C" locale.
long double ReadInClassicLocale(const char *text);

// Switches the calling thread to the "C" locale's numbers for the object's
// lifetime, for conversions that take the decimal point from the C run-time
// library's locale (snprintf, strtold). Other threads and the process
// locale are left as they are.
class ClassicLocaleScope {
public:
  ClassicLocaleScope();
  ~ClassicLocaleScope();
  ClassicLocaleScope(const ClassicLocaleScope &) = delete;
  ClassicLocaleScope &operator=(const ClassicLocaleScope &) = delete;

private:
  int PreviousThreadSetting;
  std::string PreviousNumbers;
};

} // namespace korvane
