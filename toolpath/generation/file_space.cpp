// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/file_space.h"

#include <cmath>

#include "generation/program_file.h"
#include "generation/size_message.h"

namespace korvane {
namespace {

constexpr Extended FixedLines = ProgramFile::StartLine.size() + ProgramFile::EndLine.size();
constexpr Extended PassLines = ProgramFile::PassStartLine.size() + ProgramFile::PassEndLine.size();
constexpr Extended ShortestPointLine = ProgramFile::ShortestPointLine.size();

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
    throw UserError(ErrorKind::NoRoomForFile, NoRoomText(length, static_cast<Extended>(space)));
}

} // namespace korvane
