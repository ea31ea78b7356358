// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Takes each of standard input, output and error that the process was
// started without, so that no file Korvane opens later gets its number.
void KeepStandardDescriptorsTaken();

} // namespace korvane
