// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

#include "command/generate_command.h"
#include "generation/view_geometry.h"

namespace korvane {

// The views of a run without a screen: no pictures, but every point is put
// where the views would put it, so a run refuses and fails exactly as the
// window's would, and the points of every pass are counted.
class PathTally : public ViewSink {
public:
  void Clear() override { Points = {}; }
  void Prepare(double radius, double maxDeviation, double zFactor) override {
    Geometry.Prepare(radius, maxDeviation, zFactor);
  }
  void BeginPass(Plane, bool) override {}
  void AddPoint(const PathPoint &point) override {
    Geometry.CheckReach(point);
    ++Points[point.Plane];
  }
  void EndPass(Plane, bool) override {}

  std::array<std::size_t, PlaneCount> Points{};

private:
  ViewGeometry Geometry;
};

} // namespace korvane
