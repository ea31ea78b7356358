// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/text_file.h"
#include "generation/program_form.h"
#include "generation/program_statistics.h"
#include "path/parameters.h"

namespace korvane {

// Writes the G-code program, "quelm.tap" in the current directory: five
// comment lines with the parsed parameters (general form), "G90 G0 X0 Y0 Z0",
// then for every enabled pass "G1 F800", one "X.. Y.. Z.." line per point
// (fixed form) and "G0 X0 Y0 Z0", and finally "M30". Lines end with CR LF;
// the accented letters of the header are single Windows-1250 bytes. A form
// other than the default gives the pass's feed in place of 800 (general
// form) and the dialect's lines and letters (ProgramForm). Every move it
// writes goes, as its text reads, to the program's statistics.
class ProgramFile : public PathSink {
public:
  static constexpr const char *FileName = "quelm.tap";
  static constexpr std::string_view StartLine = "G90 G0 X0 Y0 Z0\r\n";
  static constexpr std::string_view PassStartLine = "G1 F800\r\n";
  static constexpr std::string_view PassEndLine = "G0 X0 Y0 Z0\r\n";
  static constexpr std::string_view EndLine = "M30\r\n";
  // The modes a controller may start in otherwise, set before the first move.
  static constexpr std::string_view ModesLine = "G21 G17 G90 G94\r\n";
  // What starts and ends a Fanuc program, and its program number.
  static constexpr std::string_view PercentLine = "%\r\n";
  static constexpr std::string_view ProgramNumberLine = "O0001\r\n";
  // The shortest point line, every coordinate rounding to zero.
  static constexpr std::string_view ShortestPointLine = "X0,000 Y0,000 Z0,000\r\n";

  // Starts the file that will replace the named one and writes the six
  // header lines (and the dialect's own); the waiter hears of writes held up
  // by a slow reader.
  void Open(const ToolpathNumbers &numbers, const char *name = FileName,
            WriteWaiter *waiter = nullptr, const ProgramForm &form = {});
  void BeginPass(Plane plane, bool enabled) override;
  void AddPoint(const PathPoint &point) override;
  void EndPass(Plane plane, bool enabled) override;
  // Writes "M30" (and Fanuc's closing "%") and gives the file its name. A file destroyed unfinished
  // leaves the name as it was.
  void Finish();
  // Leaves the name as it was after a run that did not finish; throws when
  // the old file could not be given back its bytes.
  void Abandon();
  // The bytes written so far.
  std::uint64_t Length() const { return Written; }
  // What the moves written so far will do, as a controller reads them.
  ProgramFigures Figures() const { return Moves.Figures(); }

private:
  void WriteLine(std::string_view line);
  void Write(const char *text, std::size_t length);
  void WriteHeaderLine(std::string_view caption, double value);

  std::optional<TextFile> File;
  korvane::Dialect Dialect = Dialect::Design;
  std::string PassStart;
  char Separator = '.';
  std::uint64_t Written = 0;
  double WrittenFeed = DefaultFeed;
  ProgramStatistics Moves;
};

} // namespace korvane
