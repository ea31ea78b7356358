// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "generation/program_statistics.h"

namespace korvane {

// The value with this many decimals (0 ... 6), rounded to nearest from its
// exact binary value, with the separator: "1565,458".
std::string DecimalsText(double value, int decimals, char separator);

// The names of the units a time is told in.
struct TimeUnits {
  const char *Hours;
  const char *Minutes;
  const char *Seconds;
};
inline constexpr TimeUnits EnglishTime{"h", "min", "s"};
inline constexpr TimeUnits HungarianTime{"óra", "perc", "mp"};

// A time: below a minute in seconds with a tenth ("42,5 s"), from a minute
// in whole seconds rounded to nearest, as hours, minutes and seconds, each
// from the largest one reached ("1 min 57 s", "2 h 0 min 4 s").
std::string TimeText(double seconds, TimeUnits units, char separator);

// The feed in the general form, as the program's F word writes it ("800").
std::string FeedText(double feed, char separator);

// What the window tells of a run, in its own language: the seed and the
// command that repeats it, the length of the feed moves and their time at
// the feed, the reach of every axis. "Mag: 1 (korvane generate --seed 1);
// előtolás 1565,458 mm, 1 perc 57 mp F800 mellett; X -31,451 … 31,541,
// Y -31,447 … 31,671, Z -15,866 … 15,936 mm"
std::string RunFiguresWords(std::uint32_t seed, const ProgramFigures &figures, char separator);

} // namespace korvane
