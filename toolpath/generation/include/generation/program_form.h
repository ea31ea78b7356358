// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Which controller the program is written for. Design is the window's own
// file; the others start from it:
// - LinuxCnc: decimal points, the header's letters as plain ASCII, and
//   "G21 G17 G90 G94" (millimetres, the X-Y plane, absolute distances, feed
//   per minute) before the first move;
// - Grbl: the same bytes, none above 0x7F (GRBL takes those as real-time
//   commands);
// - Fanuc: the same, with "%" as the first and the last line, the program
//   number "O0001" after the first, and the comments in capitals;
// - Ascii: the window's file with the header's accented letters written as
//   the plain letters beneath them.
enum class Dialect { Design, LinuxCnc, Grbl, Fanuc, Ascii };

// The feed of every pass's moves when none is asked for, in millimetres a
// minute.
inline constexpr double DefaultFeed = 800;

// How the program is written, beyond the path it holds.
struct ProgramForm {
  korvane::Dialect Dialect = Dialect::Design;
  double Feed = DefaultFeed;
};

// Whether the dialect writes its numbers with a point whatever the decimal
// separator in force.
inline bool WritesDecimalPoint(Dialect dialect) {
  return dialect != Dialect::Design && dialect != Dialect::Ascii;
}

} // namespace korvane
