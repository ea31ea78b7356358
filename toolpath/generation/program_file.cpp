// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/program_file.h"

#include <algorithm>

#include "numbers/number_text.h"
#include "runtime/decimal_separator.h"

namespace korvane {
namespace {

// What a point line holds besides its three numbers.
constexpr std::string_view PointLineLetters = "X Y Z\r\n";
// What closes a header line after its number.
constexpr std::string_view HeaderLineEnd = ")\r\n";

constexpr std::size_t LongestHeaderCaption = [] {
  std::size_t longest = 0;
  for (const ParameterField &field : ParameterFields)
    longest = std::max(longest, field.HeaderCaption.size());
  return longest;
}();

// The plain letter beneath each accented letter of the header's captions
// (their Windows-1250 bytes): á, é, ó, ö, ü.
char PlainLetter(char letter) {
  switch (static_cast<unsigned char>(letter)) {
  case 0xE1:
    return 'a';
  case 0xE9:
    return 'e';
  case 0xF3:
  case 0xF6:
    return 'o';
  case 0xFC:
    return 'u';
  default:
    return letter;
  }
}

// The caption as the dialect writes it: as stored for the window's file,
// in plain ASCII letters for the others, in capitals for Fanuc's, whose
// memory card input drops small letters.
std::string CaptionIn(Dialect dialect, std::string_view caption) {
  std::string written(caption);
  if (dialect == Dialect::Design)
    return written;
  for (char &letter : written) {
    letter = PlainLetter(letter);
    // ASCII's capitals alone: the process's locale could give a byte above
    // 0x7F (a Turkish one makes 'i' a dotted capital I).
    if (dialect == Dialect::Fanuc && letter >= 'a' && letter <= 'z')
      letter = static_cast<char>(letter - 'a' + 'A');
  }
  return written;
}

// "G1 F" and the feed in the general form, which for 800 is the window's
// "G1 F800".
std::string PassStartWith(double feed, char separator) {
  char number[NumberTextCapacity];
  const char *end = AppendGeneral(number, feed, separator);
  return "G1 F" + std::string(number, static_cast<std::size_t>(end - number)) + "\r\n";
}

} // namespace

void ProgramFile::Open(const ToolpathNumbers &numbers, const char *name, WriteWaiter *waiter,
                       const ProgramForm &form) {
  Dialect = form.Dialect;
  Separator = WritesDecimalPoint(Dialect) ? '.' : DecimalSeparator();
  PassStart = PassStartWith(form.Feed, Separator);
  File.emplace(name, waiter);
  Written = 0;
  if (Dialect == Dialect::Fanuc) {
    WriteLine(PercentLine);
    WriteLine(ProgramNumberLine);
  }
  for (const ParameterField &field : ParameterFields)
    WriteHeaderLine(CaptionIn(Dialect, field.HeaderCaption), numbers.*field.Value);
  if (WritesDecimalPoint(Dialect))
    WriteLine(ModesLine);
  WriteLine(StartLine);
}

void ProgramFile::BeginPass(Plane, bool enabled) {
  if (enabled)
    WriteLine(PassStart);
}

void ProgramFile::AddPoint(const PathPoint &point) {
  char line[3 * NumberTextCapacity + PointLineLetters.size()];
  char *end = line;
  *end++ = 'X';
  end = AppendFixed(end, point.X, Separator);
  *end++ = ' ';
  *end++ = 'Y';
  end = AppendFixed(end, point.Y, Separator);
  *end++ = ' ';
  *end++ = 'Z';
  end = AppendFixed(end, point.Z, Separator);
  *end++ = '\r';
  *end++ = '\n';
  Write(line, static_cast<std::size_t>(end - line));
}

void ProgramFile::EndPass(Plane, bool enabled) {
  if (enabled)
    WriteLine(PassEndLine);
}

void ProgramFile::Finish() {
  WriteLine(EndLine);
  if (Dialect == Dialect::Fanuc)
    WriteLine(PercentLine);
  File->Close();
  File.reset();
}

void ProgramFile::Abandon() {
  if (File)
    File->Abandon();
  File.reset();
}

void ProgramFile::WriteLine(std::string_view line) { Write(line.data(), line.size()); }

void ProgramFile::Write(const char *text, std::size_t length) {
  File->Write(text, length);
  Written += length;
}

void ProgramFile::WriteHeaderLine(std::string_view caption, double value) {
  char line[LongestHeaderCaption + NumberTextCapacity + HeaderLineEnd.size()];
  std::size_t length = caption.copy(line, caption.size());
  char *end = AppendGeneral(line + length, value, Separator);
  end = std::copy(HeaderLineEnd.begin(), HeaderLineEnd.end(), end);
  Write(line, static_cast<std::size_t>(end - line));
}

} // namespace korvane
