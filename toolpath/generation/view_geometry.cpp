// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/view_geometry.h"

#include "runtime/floating_point_error.h"

namespace korvane {
// A view coordinate rounded halves to even.
std::int64_t ViewGeometry::Pixel(Extended coordinate) const {
  // At ratio 1 the origin lands on 113, so 10.5 becomes 123.5 and 11.5 becomes 124.5, and both
  // round to 124.
  return RoundHalfEven(coordinate + Center * PixelRatio);
}

// Only a coordinate of 2^62 or more (or a NaN) can round beyond the 64-bit
// range; the rest need not be rounded to know that they fit.
void ViewGeometry::CheckPixel(Extended coordinate) const {
  constexpr Extended SafelyInside = 4611686018427387904.0L;
  const Extended shifted = coordinate + Center * PixelRatio;
  // The negated form also catches a NaN, for which both comparisons are false. The rounded result
  // is dropped; the call is made for the error it may raise.
  if (!(shifted > -SafelyInside && shifted < SafelyInside)) [[unlikely]]
    RoundHalfEven(shifted);
}

PixelPoint ViewGeometry::Middle() const {
  const std::int64_t middle = Pixel(0);
  return {middle, middle};
}

// With radius 100, deviation 10 and ratio 1, the scale is 110 / 110 = 1; a Z factor of 2 then
// makes ZScale 0.5.
void ViewGeometry::Prepare(double radius, double maxDeviation, double zFactor, double pixelRatio) {
  PixelRatio = pixelRatio;
  const double scale =
      StoreDouble(Divide(DrawnRadius * pixelRatio,
                         static_cast<Extended>(radius) + static_cast<Extended>(maxDeviation)));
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
  // CircleY is the coordinate written as Z here, so it takes the Z factor on top: with factor 2
  // and ZScale 0.5 it is drawn at 1, twice the horizontal scale.
  return {Pixel(zScale * point.CircleX), Pixel(ZFactor * zScale * point.CircleY)};
}

// The products must stay the same as those in Combined and Own, or the check and the drawing would
// fail on different points.
void ViewGeometry::CheckReach(const PathPoint &point) const {
  const Extended scale = Scale;
  const Extended zScale = ZScale;
  CheckPixel(scale * point.X);
  CheckPixel(scale * point.Y);
  if (point.Plane == PlaneXY) {
    CheckPixel(scale * point.CircleX);
    CheckPixel(zScale * point.CircleY);
  } else {
    CheckPixel(zScale * point.CircleX);
    CheckPixel(ZFactor * zScale * point.CircleY);
  }
}

} // namespace korvane
