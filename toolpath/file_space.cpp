#include "toolpath/file_space.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "toolpath/number_text.h"
#include "toolpath/program_file.h"

namespace korvane {
namespace {

constexpr Extended FixedLines = ProgramFile::StartLine.size() + ProgramFile::EndLine.size();
constexpr Extended PassLines = ProgramFile::PassStartLine.size() + ProgramFile::PassEndLine.size();
constexpr Extended ShortestPointLine = ProgramFile::ShortestPointLine.size();

struct SizeUnit {
  Extended Bytes;
  const char *Name;
};

constexpr SizeUnit SizeUnits[] = {
    {1e12L, "TB"}, {1e9L, "GB"}, {1e6L, "MB"}, {1e3L, "kB"}, {1, "bájt"}};

// The size in the largest unit it reaches, to a tenth below 100 units and
// whole above, rounded down or up so that the text never overstates a lower
// bound or understates the space.
std::string SizeText(Extended bytes, bool roundUp) {
  const SizeUnit *unit = std::find_if(std::begin(SizeUnits), std::end(SizeUnits) - 1,
                                      [bytes](const SizeUnit &u) { return bytes >= u.Bytes; });
  const Extended value = bytes / unit->Bytes;
  const Extended steps = value < 100 ? 10 : 1;
  const Extended rounded = (roundUp ? std::ceil(value * steps) : std::floor(value * steps)) / steps;
  return FormatGeneral(rounded) + " " + unit->Name;
}

// The fewest points that take a pass from 0 to endAngle when no step exceeds
// largestStep degrees before the angle is rounded to a double.
Extended FewestPoints(Extended endAngle, Extended largestStep) {
  if (!(endAngle > 0) || largestStep <= 0)
    return 0;
  // A double's spacing at the largest angle the pass can hold, the most its
  // rounding can add to a step.
  const Extended rounding = std::ldexp(1.0L, std::ilogb(endAngle + largestStep) - 52);
  constexpr Extended Margin = 1 - 1e-12L;
  return std::floor(endAngle / (largestStep + rounding) * Margin);
}

} // namespace

std::uint64_t SpaceForFile(const char *name) {
  struct stat status {};
  const bool exists = ::stat(name, &status) == 0;
  if (exists && !S_ISREG(status.st_mode))
    return UnknownSpace;
  struct statvfs system {};
  if (::statvfs(exists ? name : ".", &system) != 0)
    return UnknownSpace;
  const Extended blocks = ::geteuid() == 0 ? system.f_bfree : system.f_bavail;
  const Extended freed = exists ? static_cast<Extended>(status.st_blocks) * 512 : 0;
  const Extended space = blocks * system.f_frsize + freed;
  return space >= static_cast<Extended>(UnknownSpace) ? UnknownSpace
                                                      : static_cast<std::uint64_t>(space);
}

Extended SmallestFileLength(const ToolpathNumbers &numbers, const StepBounds &bounds,
                            const PlaneFlags &enabled) {
  const Extended endAngle = PassEndAngle(numbers);
  const Extended largestStep =
      bounds.AngleStep() == 0 ? 0 : (bounds.AngleStep() - 1) / TenThousandths;
  const Extended points = FewestPoints(endAngle, largestStep);
  Extended length = FixedLines;
  for (const bool on : enabled)
    length += on ? PassLines + points * ShortestPointLine : 0;
  return length;
}

void CheckRoomForFile(const ToolpathNumbers &numbers, const StepBounds &bounds,
                      const PlaneFlags &enabled, std::uint64_t space) {
  if (space == UnknownSpace)
    return;
  const Extended length = SmallestFileLength(numbers, bounds, enabled);
  if (length > static_cast<Extended>(space))
    throw ParameterError("A fájl legalább " + SizeText(length, false) + " lenne, de csak " +
                         SizeText(space, true) + " hely szabad.");
}

} // namespace korvane
