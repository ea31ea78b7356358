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

// Worked out at compile time so that WriteHeaderLine can size its stack buffer for the longest
// caption in ParameterFields.
constexpr std::size_t LongestHeaderCaption = [] {
  std::size_t longest = 0;
  for (const ParameterField &field : ParameterFields)
    longest = std::max(longest, field.HeaderCaption.size());
  return longest;
}();

} // namespace

// The separator is read once here and reused for the header and every point, so one program never
// mixes two separators. File has to be emplaced before the header lines, since Write dereferences
// it.
void ProgramFile::Open(const ToolpathNumbers &numbers, const char *name, WriteWaiter *waiter) {
  Separator = DecimalSeparator();
  File.emplace(name, waiter);
  Written = 0;
  for (const ParameterField &field : ParameterFields)
    WriteHeaderLine(field.HeaderCaption, numbers.*field.Value);
  WriteLine(StartLine);
}

void ProgramFile::BeginPass(Plane, bool enabled) {
  if (enabled)
    WriteLine(PassStartLine);
}

// The buffer holds three numbers at full capacity plus the seven fixed characters. A spare byte
// written behind a number is overwritten by the character that follows it. With a comma as
// separator, 1.5, -2 and 0 give "X1,500 Y-2,000 Z0,000".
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
