// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/extended.h"
#include <string>

namespace korvane {

// The refusal of a file too large for its disk, naming both sizes in the
// largest unit each reaches: "A fájl legalább 27 GB lenne, de csak 12 GB hely
// szabad." Each size has a tenth below 100 units and none above, or more
// decimals where that is what it takes to show the length larger than the
// space ("1,14 MB" against "1,07 MB"); the length is rounded down and the
// space up, so neither is ever overstated in the file's favour.
std::string NoRoomText(Extended length, Extended space);

// A file's size in the largest unit it reaches, with a tenth below 100 units
// and none above, rounded down: "215 MB", "27,5 kB", "512 bájt".
std::string SizeText(Extended bytes);

} // namespace korvane
