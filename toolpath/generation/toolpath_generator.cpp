// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/toolpath_generator.h"

#include <limits>
#include <string>

#include "generation/direction.h"
#include "numbers/number_text.h"
#include "path/parameters.h"
#include "path/value_error.h"
#include "runtime/floating_point_error.h"
#include "runtime/trigonometry.h"

namespace korvane {
namespace {

constexpr std::int64_t LargestBound = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t SmallestAngleBound = 2;

bool MakesPoints(const ToolpathNumbers &numbers, const PlaneFlags &enabled) {
  return AnyPlaneEnabled(enabled) && PassEndAngle(numbers) > 0;
}

std::string RangeText(std::string_view field, std::int64_t lowest) {
  return "A " + std::string(field) + " értéke " +
         FormatGeneral(static_cast<Extended>(lowest) / TenThousandths) + " és " +
         FormatGeneral(static_cast<Extended>(LargestBound) / TenThousandths) + " között legyen.";
}

std::uint32_t CheckedBound(double value, const ParameterField &field, std::int64_t lowest) {
  const std::int64_t bound = RoundHalfEven(static_cast<Extended>(value) * TenThousandths);
  if (bound < lowest || bound > LargestBound)
    throw ValueError(field, UserError(ErrorKind::StepOutOfRange, RangeText(field.Name(), lowest)));
  return static_cast<std::uint32_t>(bound);
}

double RandomFraction(RandomSource &random, std::uint32_t bound, Extended divisor) {
  return StoreDouble(static_cast<Extended>(random.RandomBelow(bound)) / divisor);
}

// The machine coordinates by pass: ZFactor scales exactly the coordinate
// written as Z.
PathPoint MakePoint(Plane plane, double circleX, double circleY, double axialOffset,
                    double zFactor) {
  const Extended factor = zFactor;
  switch (plane) {
  case PlaneXY:
    return {plane, circleX, circleY, axialOffset, circleX, circleY, factor * axialOffset};
  case PlaneYZ:
    return {plane, circleX, circleY, axialOffset, axialOffset, circleY, factor * circleX};
  case PlaneXZ:
    break;
  }
  return {plane, circleX, circleY, axialOffset, circleX, axialOffset, factor * circleY};
}

class PassRunner {
public:
  PassRunner(const ToolpathNumbers &numbers, const StepBounds &bounds,
             std::span<PathSink *const> sinks, RandomSource &random, Rotation rotation)
      : Numbers(numbers), Bounds(bounds), Sinks(sinks), Random(random),
        EndAngle(PassEndAngle(numbers)), Clockwise(rotation == Rotation::Clockwise) {}

  void RunPass(Plane plane, bool enabled) {
    double angle = 0;
    for (PathSink *sink : Sinks)
      sink->BeginPass(plane, enabled);
    if (EndAngle > angle && enabled)
      RunPoints(plane, angle);
    for (PathSink *sink : Sinks)
      sink->EndPass(plane, enabled);
  }

private:
  // Each point draws its direction first, then its angle step and its
  // deviation.
  void RunPoints(Plane plane, double &angle) {
    for (;;) {
      const PathPoint point = NextPoint(plane, angle, DrawDirection());
      const bool more = EndAngle > angle;
      for (PathSink *sink : Sinks)
        sink->AddPoint(point);
      if (!more)
        return;
    }
  }

  SineCosine DrawDirection() { return Direction(Random.RandomBelow(DirectionHundredths)); }

  PathPoint NextPoint(Plane plane, double &angle, const SineCosine &direction) {
    angle = StoreDouble(angle + static_cast<Extended>(Random.RandomBelow(Bounds.AngleStep())) /
                                    TenThousandths);
    const double deviation = RandomFraction(Random, Bounds.Deviation(), TenThousandths);
    const double radialOffset = StoreDouble(direction.Cosine * deviation);
    const double pathRadius = StoreDouble(static_cast<Extended>(Numbers.Radius) + radialOffset);
    const double axialOffset = StoreDouble(direction.Sine * deviation);
    const SineCosine onCircle = SinCos(DegToRad(angle));
    const double circleX = StoreDouble(onCircle.Cosine * pathRadius);
    // sin(-a) = -sin(a): clockwise takes the same sine with its sign turned.
    const double counterClockwiseY = StoreDouble(onCircle.Sine * pathRadius);
    const double circleY = Clockwise ? -counterClockwiseY : counterClockwiseY;
    PathPoint point = MakePoint(plane, circleX, circleY, axialOffset, Numbers.ZFactor);
    point.Angle = angle;
    return point;
  }

  const ToolpathNumbers &Numbers;
  const StepBounds &Bounds;
  std::span<PathSink *const> Sinks;
  RandomSource &Random;
  const Extended EndAngle;
  const bool Clockwise;
};

} // namespace

StepBounds CheckStepBounds(const ToolpathNumbers &numbers, const PlaneFlags &enabled) {
  if (!MakesPoints(numbers, enabled))
    return {0, 0};
  const std::uint32_t angle = CheckedBound(
      numbers.MaxAngleStep, FieldOf(&ToolpathNumbers::MaxAngleStep), SmallestAngleBound);
  const std::uint32_t deviation =
      CheckedBound(numbers.MaxDeviation, FieldOf(&ToolpathNumbers::MaxDeviation), 0);
  return {angle, deviation};
}

void RunPasses(const ToolpathNumbers &numbers, const StepBounds &bounds, const PlaneFlags &enabled,
               std::span<PathSink *const> sinks, RandomSource &random, Rotation rotation) {
  PassRunner runner(numbers, bounds, sinks, random, rotation);
  for (Plane plane : Planes)
    runner.RunPass(plane, enabled[plane]);
}

} // namespace korvane
