// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/figure_text.h"

#include <cassert>
#include <charconv>
#include <cmath>

#include "numbers/number_text.h"

namespace korvane {

std::string DecimalsText(double value, int decimals, char separator) {
  assert(decimals >= 0 && decimals <= 6);
  char text[400];
  const auto [end, failure] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  assert(failure == std::errc());
  std::string written(text, end);
  for (char &c : written)
    if (c == '.')
      c = separator;
  if (written.find_first_not_of("-0.,") == std::string::npos && written[0] == '-')
    written.erase(0, 1);
  return written;
}

std::string TimeText(double seconds, TimeUnits units, char separator) {
  if (seconds < 59.95)
    return DecimalsText(seconds, 1, separator) + " " + units.Seconds;
  const double whole = std::round(seconds);
  const double hours = std::floor(whole / 3600);
  const double minutes = std::floor((whole - hours * 3600) / 60);
  const double rest = whole - hours * 3600 - minutes * 60;
  std::string text;
  if (hours > 0)
    text = DecimalsText(hours, 0, separator) + " " + units.Hours + " ";
  return text + DecimalsText(minutes, 0, separator) + " " + units.Minutes + " " +
         DecimalsText(rest, 0, separator) + " " + units.Seconds;
}

std::string FeedText(double feed, char separator) {
  char number[NumberTextCapacity];
  const char *end = AppendGeneral(number, feed, separator);
  return std::string(number, static_cast<std::size_t>(end - number));
}

std::string RunFiguresWords(std::uint32_t seed, const ProgramFigures &figures, char separator) {
  std::string words = "Mag: " + std::to_string(seed) + " (korvane generate --seed " +
                      std::to_string(seed) + "); előtolás " +
                      DecimalsText(figures.FeedLength, 3, separator) + " mm, " +
                      TimeText(figures.FeedSeconds, HungarianTime, separator) + " F" +
                      FeedText(figures.Feed, separator) + " mellett";
  if (!figures.Reach)
    return words;
  const char *const axes[] = {"X", "Y", "Z"};
  for (std::size_t axis = 0; axis < 3; ++axis)
    words += std::string(axis == 0 ? "; " : ", ") + axes[axis] + " " +
             DecimalsText((*figures.Reach)[axis].Least, 3, separator) + " … " +
             DecimalsText((*figures.Reach)[axis].Most, 3, separator);
  return words + " mm";
}

} // namespace korvane
