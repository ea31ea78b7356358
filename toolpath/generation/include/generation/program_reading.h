// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "generation/program_statistics.h"

namespace korvane {

// A file that is no program as Korvane writes them; the text names the line
// and what is wrong there.
class UnreadableProgram : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads a program Korvane wrote, in any of its dialects, a line at a time,
// and follows its moves: words of a letter and a number, comments in
// parentheses, "%" lines, the codes G0, G1, G17, G21, G90, G94 and M30, an
// O number, F and X, Y, Z. Its numbers are read with the file's own decimal
// separator, the one its first number with a fraction has. Anything else,
// and a file that does not end with M30, it refuses.
class ProgramReading {
public:
  // The next line, without its line end ("\n" or "\r\n").
  void Line(std::string_view line);
  // The figures of the whole program.
  ProgramFigures Finish() const;

private:
  void Word(char letter, std::string_view number);
  void Code(std::string_view number);
  double Value(std::string_view number);
  std::string Where() const;

  ProgramStatistics Moves;
  std::uint64_t LineNumber = 0;
  std::optional<char> Separator;
  std::optional<int> Motion;
  std::optional<double> FeedRate;
  WrittenPosition At{0, 0, 0};
  bool Ended = false;
};

} // namespace korvane
