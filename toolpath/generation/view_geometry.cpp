// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/view_geometry.h"

#include "runtime/floating_point_error.h"

namespace korvane {
namespace {

// A view coordinate rounded halves to even.
std::int64_t Pixel(Extended coordinate) { return RoundHalfEven(coordinate + ViewGeometry::Center); }

} // namespace

void ViewGeometry::Prepare(double radius, double maxDeviation, double zFactor) {
  const double scale = StoreDouble(
      Divide(DrawnRadius, static_cast<Extended>(radius) + static_cast<Extended>(maxDeviation)));
  ZScale = zFactor > 1 ? StoreDouble(scale / static_cast<Extended>(zFactor)) : scale;
  Scale = scale;
  ZFactor = zFactor;
}

PixelPoint ViewGeometry::Combined(const PathPoint &point) const {
  const Extended scale = Scale;
  return {Pixel(scale * point.X), Pixel(scale * point.Y)};
}

PixelPoint ViewGeometry::Own(const PathPoint &point) const {
  const Extended scale = Scale;
  const Extended zScale = ZScale;
  if (point.Plane == PlaneXY)
    return {Pixel(scale * point.CircleX), Pixel(zScale * point.CircleY)};
  return {Pixel(zScale * point.CircleX), Pixel(ZFactor * zScale * point.CircleY)};
}

} // namespace korvane
