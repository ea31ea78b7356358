// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "generation/toolpath_generator.h"

namespace korvane {

// A pixel position anywhere in the 64-bit range; pictures show only the
// small part of it that falls inside them.
struct PixelPoint {
  std::int64_t X;
  std::int64_t Y;
  friend bool operator==(const PixelPoint &, const PixelPoint &) = default;
};

// Where the plane views put a run's points, apart from any drawing: square
// views of ViewSize pixels with the origin at their center, scaled so that
// Radius + MaxDeviation reaches DrawnRadius pixels from it. On a screen of
// more device pixels per pixel, every length is that many device pixels
// (the ratio 1 leaves every figure as it is). A view position beyond the
// 64-bit range is an invalid floating-point operation.
class ViewGeometry {
public:
  static constexpr int ViewSize = 226;
  static constexpr int Center = ViewSize / 2;
  static constexpr int DrawnRadius = Center - 3;

  // Sets the scales of the run; Radius + MaxDeviation of 0 is a division by
  // zero, a scale beyond the double range an overflow. In the Y-Z and X-Z
  // views the vertical axis is drawn at the Z factor times the horizontal
  // one's scale; a Z factor above 1 divides the scale of those views'
  // horizontal axis and of the X-Y view's vertical one.
  void Prepare(double radius, double maxDeviation, double zFactor, double pixelRatio = 1);
  // The center, where every pass starts.
  PixelPoint Middle() const;
  // The point's machine X and Y, as the combined view shows all passes.
  PixelPoint Combined(const PathPoint &point) const;
  // The point in its pass's own plane.
  PixelPoint Own(const PathPoint &point) const;
  // Fails exactly when Combined or Own would, without placing the point:
  // for a run whose views are not drawn.
  void CheckReach(const PathPoint &point) const;

private:
  std::int64_t Pixel(Extended coordinate) const;
  void CheckPixel(Extended coordinate) const;

  double Scale = 1;
  double ZScale = 1;
  double ZFactor = 1;
  double PixelRatio = 1;
};

} // namespace korvane
