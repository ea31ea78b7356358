// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/view_geometry.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "runtime/floating_point_error.h"

namespace korvane {
namespace {

bool Fails(const std::function<void()> &place) {
  try {
    place();
  } catch (const FloatingPointError &) {
    return true;
  }
  return false;
}

// A run without pictures fails exactly where the views would, also at the
// edges of the 64-bit range and for a NaN.
TEST(ViewGeometry, CheckingTheReachFailsExactlyWherePlacingWould) {
  const double edges[] = {0.0,
                          1e9,
                          4611686018427387904.0, // 2^62
                          9223372036854774784.0, // 2^63 - 1024
                          9223372036854775808.0, // 2^63
                          -9223372036854775808.0,
                          -9223372036854777856.0, // -2^63 - 2048
                          1e19,
                          -1e19,
                          std::numeric_limits<double>::quiet_NaN()};
  int failing = 0;
  int fitting = 0;
  for (const double zFactor : {0.5, 1.0, 4.0}) {
    ViewGeometry geometry;
    geometry.Prepare(ViewGeometry::DrawnRadius, 0, zFactor);
    for (const Plane plane : Planes)
      for (const double far : edges)
        for (const int axis : {0, 1, 2, 3}) {
          PathPoint point{plane, 0, 0, 0, 0, 0, 0};
          (axis == 0   ? point.X
           : axis == 1 ? point.Y
           : axis == 2 ? point.CircleX
                       : point.CircleY) = far;
          const bool placing = Fails([&] {
            geometry.Combined(point);
            geometry.Own(point);
          });
          ++(placing ? failing : fitting);
          EXPECT_EQ(Fails([&] { geometry.CheckReach(point); }), placing)
              << PlaneLabel(plane) << " axis " << axis << " value " << far << " Z factor "
              << zFactor;
        }
  }
  EXPECT_GT(failing, 0);
  EXPECT_GT(fitting, 0);
}

} // namespace
} // namespace korvane
