// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// The one decimal separator of the user's regional settings, used for every
// number Korvane reads or writes. It is read from the user's locale
// (LC_ALL, LC_NUMERIC, LANG) on first use. Reading it leaves the process
// locale as it is; whatever the host sets that to, Korvane's number text
// does not depend on it.
char DecimalSeparator();

// Reads the separator again from the user's current locale settings: the
// locale's one-byte decimal point, or '.' when the locale is unknown or its
// decimal point is not a single byte; the point once KeepDecimalPoint was
// called.
void ReadDecimalSeparator();

// Makes the separator the point for the rest of the process, whatever the
// settings say and however often they are read again (--decimal-point).
void KeepDecimalPoint();
bool DecimalPointKept();

// Sets the separator directly (tests, and hosts with settings of their own).
void SetDecimalSeparator(char separator);

} // namespace korvane
