// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>

#include "toolpath/extended.h"
#include "toolpath/random_source.h"

namespace korvane {

// The three passes, always run in this order.
enum Plane : int { PlaneXY, PlaneYZ, PlaneXZ };
inline constexpr int PlaneCount = 3;
inline constexpr std::array<Plane, PlaneCount> Planes{PlaneXY, PlaneYZ, PlaneXZ};

// "X-Y", "Y-Z", "X-Z".
const char *PlaneLabel(Plane plane);

using PlaneFlags = std::array<bool, PlaneCount>;

// The five parsed parameters of a run.
struct ToolpathNumbers {
  double Radius;
  double MaxDeviation;
  double MaxAngleStep;
  double Revolutions;
  double ZFactor;
};

// One generated point: the point on the disturbed circle in its own plane,
// the out-of-plane deviation, and the machine coordinates. Z is the product
// with ZFactor, kept unrounded. Angle is the pass's position along the
// circle in degrees, for receivers that follow the run's progress.
struct PathPoint {
  korvane::Plane Plane;
  double CircleX;
  double CircleY;
  double AxialOffset;
  double X;
  double Y;
  Extended Z;
  double Angle = 0;
};

// Receives a run's events in order: BeginPass and EndPass for every pass,
// AddPoint for every point of an enabled pass.
class PathSink {
public:
  virtual ~PathSink() = default;
  virtual void BeginPass(Plane plane, bool enabled) = 0;
  virtual void AddPoint(const PathPoint &point) = 0;
  virtual void EndPass(Plane plane, bool enabled) = 0;
};

// Degrees to radians: the product with pi in extended precision, then the
// division by 180, rounded to a double.
double DegToRad(double degrees);

// The angle every pass runs to, in degrees: Revolutions x 360 in extended
// precision.
inline Extended PassEndAngle(const ToolpathNumbers &numbers) {
  return static_cast<Extended>(numbers.Revolutions) * 360;
}

// A parameter that the run refuses before the file is touched: one that would
// make the run endless or has no usable count, or a file too large for its
// disk.
class ParameterError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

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
// invalid floating-point operation). Refuses, with a ParameterError naming
// the field and its range, a deviation bound outside 0 ... 2^31-1 and an
// angle-step bound outside 2 ... 2^31-1 (a bound of 0 or 1 only ever steps
// by 0, so the pass would never end).
StepBounds CheckStepBounds(const ToolpathNumbers &numbers, const PlaneFlags &enabled);

// Runs the three passes, handing every event to each sink in list order
// before the next event is made. Each point draws, in this order, the
// direction, the angle step and the deviation from random.
void Run(const ToolpathNumbers &numbers, const StepBounds &bounds, const PlaneFlags &enabled,
         std::span<PathSink *const> sinks, RandomSource &random);

} // namespace korvane
