// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "generation/program_statistics.h"

namespace korvane {

// The short form of what a program will do, for a summary line: the length
// of its feed moves, their time at the feed and the reach of every axis,
// with the separator: "1565.458 mm of feed, 1 min 57 s at F800, X -31.451
// to 31.541, Y -31.447 to 31.671, Z -15.866 to 15.936 mm".
std::string ShortFigures(const ProgramFigures &figures, char separator);

// All of it, a line each, as `korvane stats` tells it.
std::string FigureLines(const ProgramFigures &figures, char separator);

// All of it as one JSON object: "feed_mm", "rapid_mm", "feed_mm_per_min",
// "feed_time_s", "feed_moves", "rapid_moves", "reach_mm" {"x": [least,
// most], "y", "z"}, "steps", "shortest_step_mm", "longest_step_mm",
// "turns", "median_turn_deg", "turns_above_90_share", "blocks_per_s"; a
// figure that a program without such moves lacks is null.
std::string JsonFigures(const ProgramFigures &figures);

} // namespace korvane
