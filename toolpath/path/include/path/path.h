// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The words every part of a run shares: the passes, the parsed numbers, the
// points and their receivers.

#include <array>

#include "runtime/extended.h"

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

// The angle every pass runs to, in degrees: Revolutions x 360 in extended
// precision.
inline Extended PassEndAngle(const ToolpathNumbers &numbers) {
  return static_cast<Extended>(numbers.Revolutions) * 360;
}

} // namespace korvane
