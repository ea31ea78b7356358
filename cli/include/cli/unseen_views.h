// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "command/generate_command.h"
#include "generation/view_geometry.h"

namespace korvane {

// The views of a run without a screen: no pictures, but every point is
// checked against the views' reach, so a run refuses and fails exactly as
// the window's would.
class UnseenViews : public ViewSink {
public:
  void Clear() override {}
  void Prepare(double radius, double maxDeviation, double zFactor) override {
    Geometry.Prepare(radius, maxDeviation, zFactor);
  }
  void BeginPass(Plane, bool) override {}
  void AddPoint(const PathPoint &point) override {
    Geometry.CheckReach(point);
  }
  void EndPass(Plane, bool) override {}

private:
  ViewGeometry Geometry;
};

} // namespace korvane
