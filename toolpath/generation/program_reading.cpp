// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/program_reading.h"

#include <array>

#include "numbers/written_value.h"

namespace korvane {
namespace {

constexpr std::array<std::string_view, 6> KnownCodes = {"0", "1", "17", "21", "90", "94"};

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The line without its comments; throws at one that does not close.
std::string CodeOf(std::string_view line, const std::string &where) {
  std::string code;
  for (;;) {
    const std::size_t opening = line.find('(');
    code += line.substr(0, opening);
    if (opening == std::string_view::npos)
      return code;
    const std::size_t closing = line.find(')', opening);
    if (closing == std::string_view::npos)
      throw UnreadableProgram(where + "a comment that does not close");
    code += ' ';
    line.remove_prefix(closing + 1);
  }
}

} // namespace

std::string ProgramReading::Where() const { return "line " + std::to_string(LineNumber) + ": "; }

void ProgramReading::Line(std::string_view line) {
  ++LineNumber;
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  if (line == "%" || line.empty())
    return;
  if (Ended)
    throw UnreadableProgram(Where() + "more after M30");
  const std::string code = CodeOf(line, Where());
  std::optional<WrittenPosition> to;
  std::size_t at = 0;
  while (at < code.size()) {
    if (code[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(code.find(' ', at), code.size());
    const std::string_view word(code.data() + at, end - at);
    at = end;
    const char letter = word[0];
    if (letter == 'X' || letter == 'Y' || letter == 'Z') {
      if (!to)
        to = At;
      (letter == 'X' ? to->X : letter == 'Y' ? to->Y : to->Z) = Value(word.substr(1));
    } else
      Word(letter, word.substr(1));
  }
  if (!to)
    return;
  if (!Motion)
    throw UnreadableProgram(Where() + "a move before any G0 or G1");
  if (*Motion == 0)
    Moves.Rapid(*to);
  else if (!FeedRate)
    throw UnreadableProgram(Where() + "a feed move before any F");
  else
    Moves.Feed(*to, *FeedRate);
  At = *to;
}

void ProgramReading::Word(char letter, std::string_view number) {
  switch (letter) {
  case 'G':
    return Code(number);
  case 'F': {
    const double feed = Value(number);
    if (!(feed > 0))
      throw UnreadableProgram(Where() + "a feed of " + std::string(number));
    FeedRate = feed;
    return;
  }
  case 'M':
    if (number != "30")
      throw UnreadableProgram(Where() + "M" + std::string(number) + " is no code Korvane writes");
    Ended = true;
    return;
  case 'O':
    if (!IsDigits(number))
      throw UnreadableProgram(Where() + Quoted("O" + std::string(number)) +
                              " is no program number");
    return;
  default:
    throw UnreadableProgram(Where() + Quoted(std::string(1, letter) + std::string(number)) +
                            " is no word Korvane writes");
  }
}

void ProgramReading::Code(std::string_view number) {
  bool known = false;
  for (const std::string_view code : KnownCodes)
    known = known || code == number;
  if (!known)
    throw UnreadableProgram(Where() + "G" + std::string(number) + " is no code Korvane writes");
  if (number == "0" || number == "1")
    Motion = number == "0" ? 0 : 1;
}

double ProgramReading::Value(std::string_view number) {
  const std::size_t mark = number.find_first_of(".,");
  if (mark != std::string_view::npos) {
    if (!Separator)
      Separator = number[mark];
    else if (number[mark] != *Separator)
      throw UnreadableProgram(Where() + Quoted(number) + " has a decimal " +
                              (*Separator == ',' ? "point" : "comma") + " where the file has " +
                              (*Separator == ',' ? "commas" : "points"));
  }
  const std::optional<double> value = WrittenValue(number, Separator.value_or('.'));
  if (!value)
    throw UnreadableProgram(Where() + Quoted(number) + " is no number");
  return *value;
}

ProgramFigures ProgramReading::Finish() const {
  if (!Ended)
    throw UnreadableProgram("no M30 at the end: the file is cut short or no program Korvane wrote");
  return Moves.Figures();
}

} // namespace korvane
