// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <array>
#include <optional>

#include "command/generate_command.h"
#include "generation/view_geometry.h"
#include "window/raster_line.h"

namespace korvane {

// The four views, in the order of Image1 ... Image4: all passes seen from
// above, then each pass in its own plane.
enum PlaneView : int { CombinedView, XYView, YZView, XZView };
inline constexpr int PlaneViewCount = 4;
inline constexpr std::array<PlaneView, PlaneViewCount> AllPlaneViews{CombinedView, XYView, YZView,
                                                                     XZView};

// The view that shows a pass in its own plane.
constexpr PlaneView ViewOf(Plane plane) {
  return static_cast<PlaneView>(static_cast<int>(XYView) + static_cast<int>(plane));
}

// The four views of the path: Image1 gathers the machine X-Y coordinates of
// every pass, Image2 ... Image4 show the X-Y, Y-Z and X-Z passes each in its
// own plane. Each view holds a picture, or none (then the window's
// background shows); the first drawing on a view without a picture gives it a
// fresh white surface. The window only shows the pictures.
class PlaneViews : public ViewSink {
public:
  static constexpr int ViewSize = ViewGeometry::ViewSize;
  static constexpr int Center = ViewGeometry::Center;

  // The pass colors are the window's; they are read at every pass.
  explicit PlaneViews(const std::array<QColor, PlaneCount> &planeColor);

  // Gives every view a fresh white surface (the window's start-up state).
  void MakeWhiteSurfaces();
  // Draws the next pictures for a screen of this many device pixels per
  // pixel: at 1, ViewSize pixels square; above, that many times finer, with
  // lines one device pixel wide.
  void SetPixelRatio(double ratio) { PixelRatio = ratio; }

  // The picture of a view, or null for none.
  const QImage *Picture(PlaneView view) const;
  // The points drawn into a view since it was last cleared.
  std::size_t PointsDrawn(PlaneView view) const { return Views[view].Points; }

  void Clear() override;
  void Prepare(double radius, double maxDeviation, double zFactor) override;
  void BeginPass(Plane plane, bool enabled) override;
  void AddPoint(const PathPoint &point) override;
  void EndPass(Plane plane, bool enabled) override;

private:
  struct ViewState {
    std::optional<QImage> Picture;
    PixelPoint PenPosition;
    std::size_t Points = 0;
  };

  QImage &Surface(PlaneView view);
  void DrawLabel(QImage &picture, const char *label) const;
  void LineTo(PlaneView view, PixelPoint target);

  const std::array<QColor, PlaneCount> &PlaneColor;
  const QFont LabelFont;
  std::array<ViewState, PlaneViewCount> Views;
  QRgb PassColor = 0;
  ViewGeometry Geometry;
  double PixelRatio = 1;
};

} // namespace korvane
