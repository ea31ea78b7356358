// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/program_file.h"

#include <algorithm>
#include <cassert>

#include "generation/figure_text.h"
#include "numbers/number_text.h"
#include "numbers/written_value.h"
#include "runtime/decimal_separator.h"

namespace korvane {
namespace {

// What a point line holds besides its three numbers.
constexpr std::string_view PointLineLetters = "X Y Z\r\n";
// What closes a header line after its number.
constexpr std::string_view HeaderLineEnd = ")\r\n";

// Worked out at compile time so that WriteHeaderLine can size its stack buffer for the longest
// caption in ParameterFields.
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

// The value a controller reads from a number this file wrote.
double ReadBack(const char *begin, const char *end, char separator) {
  const std::optional<double> value =
      WrittenValue(std::string_view(begin, static_cast<std::size_t>(end - begin)), separator);
  assert(value && "the fixed and general forms are numbers as written");
  return *value;
}

constexpr WrittenPosition Origin{0, 0, 0};

} // namespace

void ProgramFile::Open(const ToolpathNumbers &numbers, const char *name, WriteWaiter *waiter,
                       const ProgramForm &form) {
  Dialect = form.Dialect;
  Separator = WritesDecimalPoint(Dialect) ? '.' : DecimalSeparator();
  const std::string feed = FeedText(form.Feed, Separator);
  PassStart = "G1 F" + feed + "\r\n";
  WrittenFeed = ReadBack(feed.data(), feed.data() + feed.size(), Separator);
  Moves = ProgramStatistics();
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
  Moves.Rapid(Origin);
}

void ProgramFile::BeginPass(Plane, bool enabled) {
  if (enabled)
    WriteLine(PassStart);
}

void ProgramFile::AddPoint(const PathPoint &point) {
  char line[3 * NumberTextCapacity + PointLineLetters.size()];
  char *end = line;
  *end++ = 'X';
  char *const x = end;
  end = AppendFixed(end, point.X, Separator);
  char *const xEnd = end;
  *end++ = ' ';
  *end++ = 'Y';
  char *const y = end;
  end = AppendFixed(end, point.Y, Separator);
  char *const yEnd = end;
  *end++ = ' ';
  *end++ = 'Z';
  char *const z = end;
  end = AppendFixed(end, point.Z, Separator);
  char *const zEnd = end;
  *end++ = '\r';
  *end++ = '\n';
  Write(line, static_cast<std::size_t>(end - line));
  Moves.Feed(
      {ReadBack(x, xEnd, Separator), ReadBack(y, yEnd, Separator), ReadBack(z, zEnd, Separator)},
      WrittenFeed);
}

void ProgramFile::EndPass(Plane, bool enabled) {
  if (!enabled)
    return;
  WriteLine(PassEndLine);
  Moves.Rapid(Origin);
}

void ProgramFile::Finish() {
  WriteLine(EndLine);
  if (Dialect == Dialect::Fanuc)
    WriteLine(PercentLine);
  File->Close();
  File.reset();
}

// May be called with no file open, as before Open or after Finish has reset File.
void ProgramFile::Abandon() {
  if (File)
    File->Abandon();
  File.reset();
}

void ProgramFile::WriteLine(std::string_view line) { Write(line.data(), line.size()); }

// Needs an open File. Written grows after the write returns, so a write that throws is not
// counted.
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
