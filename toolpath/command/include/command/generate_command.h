// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a press of "G kód készítés" flows through Korvane: the window keeps a
// GenerationParameters record in step with its fields and boxes and hands it,
// with its four plane views, to Generate. Generate checks that no text is
// empty and some plane is ticked (else "Hiányzó adatok!"), clears the views,
// parses the five numbers with the regional decimal separator, lets the views
// compute their scales, refuses step bounds that could never end a pass and a
// file that could not fit on its disk, seeds the random source with the
// seed it was given (or the clock's), opens "quelm.tap" (header), runs the
// toolpath generator with the program file first, then the tally of points,
// the views and last the progress observer as receivers of every pass and
// point, finishes the file with "M30" and returns the run's outcome: the
// seed, the points of each pass, the file. Any failure, a failed allocation too ("Out of
// memory"), is a UserError carrying the user-visible text and its kind; it
// ends the run where it stands, leaves the file as it was, and the window
// shows it in its error box. An observer that stops the run ends it the same
// way, with RunCancelled, which is no error and shows nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "generation/file_space.h"
#include "generation/program_file.h"
#include "generation/run_progress.h"
#include "generation/toolpath_generator.h"
#include "path/parameters.h"
#include "runtime/random_source.h"
#include "runtime/user_messages.h"

namespace korvane {

// What the command asks of the plane views besides the path events.
class ViewSink : public PathSink {
public:
  // Empties all four views.
  virtual void Clear() = 0;
  // Sets up the scales of the run; fails with the floating-point division by
  // zero error when Radius + MaxDeviation is 0.
  virtual void Prepare(double radius, double maxDeviation, double zFactor) = 0;
};

// The missing-data message.
inline constexpr const char *MissingDataText = "Hiányzó adatok!";

// What a run takes from its surroundings besides the record: its seed (none:
// the clock's milliseconds since midnight), the free space for its file, who
// follows its progress (none: it simply runs to the end), the name of its
// file, the clock a run without a seed reads, the form of its program
// (dialect and feed; the window's file unless told) and which way round its
// passes go.
struct RunSurroundings {
  std::optional<std::uint32_t> Seed;
  FreeSpaceProbe FreeSpace = SpaceForFile;
  RunObserver *Observer = nullptr;
  std::string FileName = ProgramFile::FileName;
  RealTimeClock Clock = RealTimeNow;
  korvane::Dialect Dialect = Dialect::Design;
  double Feed = DefaultFeed;
  korvane::Rotation Rotation = Rotation::CounterClockwise;
};

// What a completed run did: the seed it drew with, the points of each pass
// (0 for a plane not ticked), the file it wrote, its length in bytes and
// what its program will do.
struct RunOutcome {
  std::uint32_t Seed = 0;
  std::array<std::size_t, PlaneCount> Points{};
  std::string FileName;
  std::uint64_t Bytes = 0;
  ProgramFigures Figures;
};

// Reads the five texts with ParseNumber, in the order of ParameterFields; the
// first that fails ends it with a ValueError that names its field.
ToolpathNumbers ParseNumbers(const GenerationParameters &parameters);

// Runs one generation into its file ("quelm.tap" in the current directory
// unless the surroundings name another), drawing into views when they are
// given, and returns its outcome. Throws a UserError on every failure but
// the missing-data check, which goes to messages and returns nothing, and
// RunCancelled when its observer stops it.
std::optional<RunOutcome> Generate(const GenerationParameters &parameters, ViewSink *views,
                                   UserMessages &messages,
                                   const RunSurroundings &surroundings = {});

} // namespace korvane
