// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "path/path.h"
#include "runtime/random_source.h"
#include "runtime/user_error.h"

namespace korvane {

// The random bounds count ten-thousandths of a degree or of a length unit.
inline constexpr Extended TenThousandths = 10000;

// The random bounds of a run, in ten-thousandths. Made only by CheckStepBounds,
// so a run never starts with a bound that could not end it.
class StepBounds {
public:
  std::uint32_t AngleStep() const { return Angle; }
  std::uint32_t Deviation() const { return Length; }

private:
  friend StepBounds CheckStepBounds(const ToolpathNumbers &, const PlaneFlags &);
  StepBounds(std::uint32_t angle, std::uint32_t length) : Angle(angle), Length(length) {}
  std::uint32_t Angle;
  std::uint32_t Length;
};

// Rounds MaxAngleStep and MaxDeviation to ten-thousandths, halves to even,
// when the run will make points (a value beyond the 64-bit range is an
// invalid floating-point operation). Refuses, with a StepOutOfRange error naming
// the field and its range, a deviation bound outside 0 ... 2^31-1 and an
// angle-step bound outside 2 ... 2^31-1 (a bound of 0 or 1 only ever steps
// by 0, so the pass would never end).
StepBounds CheckStepBounds(const ToolpathNumbers &numbers, const PlaneFlags &enabled);

// Which way round every pass goes in its plane: counter-clockwise, the
// window's way, from the plane's first axis towards its second (X to Y, Y
// to Z, X to Z), or clockwise, the other way round. A clockwise pass is
// the counter-clockwise one with the same draws and its angle taken
// negatively: every point's circle Y is negated, which is machine Y on the
// X-Y and Y-Z passes and machine Z on the X-Z pass.
enum class Rotation { CounterClockwise, Clockwise };

// Runs the three passes, handing every event to each sink in list order
// before the next event is made. Each point draws, in this order, the
// direction, the angle step and the deviation from random.
void RunPasses(const ToolpathNumbers &numbers, const StepBounds &bounds, const PlaneFlags &enabled,
               std::span<PathSink *const> sinks, RandomSource &random,
               Rotation rotation = Rotation::CounterClockwise);

} // namespace korvane
