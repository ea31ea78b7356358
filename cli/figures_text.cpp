// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/figures_text.h"

#include "generation/figure_text.h"

namespace korvane {
namespace {

constexpr const char *AxisNames[] = {"X", "Y", "Z"};
constexpr const char *JsonAxisNames[] = {"x", "y", "z"};

std::string Count(std::uint64_t count) { return std::to_string(count); }

std::string ReachText(const ProgramFigures &figures, char separator) {
  if (!figures.Reach)
    return "no position reached";
  std::string text;
  for (std::size_t axis = 0; axis < 3; ++axis)
    text += std::string(axis == 0 ? "" : ", ") + AxisNames[axis] + " " +
            DecimalsText((*figures.Reach)[axis].Least, 3, separator) + " to " +
            DecimalsText((*figures.Reach)[axis].Most, 3, separator);
  return text + " mm";
}

std::string AtTheFeed(const ProgramFigures &figures, char separator) {
  return TimeText(figures.FeedSeconds, EnglishTime, separator) + " at F" +
         FeedText(figures.Feed, separator);
}

std::string JsonNumber(double value, int decimals) { return DecimalsText(value, decimals, '.'); }

std::string JsonNumber(const std::optional<double> &value, int decimals) {
  return value ? JsonNumber(*value, decimals) : "null";
}

} // namespace

std::string ShortFigures(const ProgramFigures &figures, char separator) {
  return DecimalsText(figures.FeedLength, 3, separator) + " mm of feed, " +
         AtTheFeed(figures, separator) + ", " + ReachText(figures, separator);
}

std::string FigureLines(const ProgramFigures &figures, char separator) {
  const std::optional<double> share = figures.ShareAbove90();
  std::string lines = "feed moves:  " + Count(figures.FeedMoves) + ", " +
                      DecimalsText(figures.FeedLength, 3, separator) + " mm, " +
                      AtTheFeed(figures, separator) + " (" +
                      DecimalsText(figures.FeedSeconds, 1, separator) + " s, no acceleration)\n" +
                      "rapid moves: " + Count(figures.RapidMoves) + ", " +
                      DecimalsText(figures.RapidLength, 3, separator) + " mm\n" +
                      "reach:       " + ReachText(figures, separator) + "\n" +
                      "steps:       " + Count(figures.Steps);
  if (figures.ShortestStep)
    lines += ", " + DecimalsText(*figures.ShortestStep, 3, separator) + " to " +
             DecimalsText(*figures.LongestStep, 3, separator) + " mm";
  lines += "\nturns:       " + Count(figures.Turns);
  if (figures.MedianTurn)
    lines += ", median " + DecimalsText(*figures.MedianTurn, 2, separator) + " degrees, " +
             DecimalsText(*share * 100, 1, separator) + " % above 90 degrees";
  return lines + "\nblocks:      " + DecimalsText(figures.BlocksPerSecond(), 2, separator) +
         " feed moves a second at the feed\n";
}

std::string JsonFigures(const ProgramFigures &figures) {
  std::string reach = "null";
  if (figures.Reach) {
    reach = "{";
    for (std::size_t axis = 0; axis < 3; ++axis)
      reach += std::string(axis == 0 ? "" : ", ") + "\"" + JsonAxisNames[axis] + "\": [" +
               JsonNumber((*figures.Reach)[axis].Least, 3) + ", " +
               JsonNumber((*figures.Reach)[axis].Most, 3) + "]";
    reach += "}";
  }
  return "{\"feed_mm\": " + JsonNumber(figures.FeedLength, 3) +
         ", \"rapid_mm\": " + JsonNumber(figures.RapidLength, 3) +
         ", \"feed_mm_per_min\": " + FeedText(figures.Feed, '.') +
         ", \"feed_time_s\": " + JsonNumber(figures.FeedSeconds, 3) +
         ", \"feed_moves\": " + Count(figures.FeedMoves) +
         ", \"rapid_moves\": " + Count(figures.RapidMoves) + ", \"reach_mm\": " + reach +
         ", \"steps\": " + Count(figures.Steps) +
         ", \"shortest_step_mm\": " + JsonNumber(figures.ShortestStep, 3) +
         ", \"longest_step_mm\": " + JsonNumber(figures.LongestStep, 3) +
         ", \"turns\": " + Count(figures.Turns) +
         ", \"median_turn_deg\": " + JsonNumber(figures.MedianTurn, 2) +
         ", \"turns_above_90_share\": " + JsonNumber(figures.ShareAbove90(), 4) +
         ", \"blocks_per_s\": " + JsonNumber(figures.BlocksPerSecond(), 3) + "}";
}

} // namespace korvane
