// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/plane_views.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <cmath>

#include "window/contrast.h"
#include "window/raster_line.h"
#include "window/standard_font.h"

namespace korvane {
namespace {

// Draws a path pass by pass into one image per plane and a combined one. Prepare sets the geometry
// from which BeginPass takes the pens' starting point; AddPoint then extends two lines, in the
// combined view and in the view of the point's plane. Surface makes an image on first use and it
// stays until Clear, so later passes draw over earlier ones.
constexpr int LabelCellHeight = 20;
const QPoint LabelPosition(4, 2);
// A view's label: its pass's plane; the combined view shows machine X and Y.
const char *ViewLabel(PlaneView view) {
  // The subtraction holds only while the single-plane views follow XYView in the order of Plane.
  return PlaneLabel(view == CombinedView ? PlaneXY : static_cast<Plane>(view - XYView));
}

// The standard face, bold, at the largest size whose cell fits the height.
QFont BoldFontWithCellHeight(int cellHeight) {
  int size = cellHeight;
  QFont font = StandardFace(size, true);
  // Tries 20 pixels, then 19 and so on, but stops at StandardCharacterHeight even if the cell is
  // still too tall.
  while (size > StandardCharacterHeight && QFontMetrics(font).height() > cellHeight)
    font.setPixelSize(--size);
  return font;
}

} // namespace

PlaneViews::PlaneViews(const std::array<QColor, PlaneCount> &planeColor)
    : PlaneColor(planeColor), LabelFont(BoldFontWithCellHeight(LabelCellHeight)) {}

void PlaneViews::MakeWhiteSurfaces() {
  Clear();
  for (const PlaneView view : AllPlaneViews)
    Surface(view);
}

const QImage *PlaneViews::Picture(PlaneView view) const {
  const std::optional<QImage> &picture = Views[view].Picture;
  // Null until the view has a surface; Clear ends the pointer's validity.
  return picture ? &*picture : nullptr;
}

void PlaneViews::Clear() {
  for (ViewState &view : Views) {
    view.Picture.reset();
    view.Points = 0;
  }
}

void PlaneViews::Prepare(double radius, double maxDeviation, double zFactor) {
  Geometry.Prepare(radius, maxDeviation, zFactor, PixelRatio);
}

void PlaneViews::BeginPass(Plane plane, bool) {
  PassColor = PlaneColor[plane].rgb();
  for (const PlaneView view : AllPlaneViews) {
    DrawLabel(Surface(view), ViewLabel(view));
    Views[view].PenPosition = Geometry.Middle();
  }
}

void PlaneViews::AddPoint(const PathPoint &point) {
  LineTo(CombinedView, Geometry.Combined(point));
  LineTo(ViewOf(point.Plane), Geometry.Own(point));
}

void PlaneViews::EndPass(Plane, bool) {}

QImage &PlaneViews::Surface(PlaneView view) {
  std::optional<QImage> &picture = Views[view].Picture;
  if (!picture) {
    const int side = static_cast<int>(std::lround(ViewSize * PixelRatio));
    picture.emplace(side, side, QImage::Format_RGB32);
    picture->setDevicePixelRatio(PixelRatio);
    // A new QImage starts with uninitialised pixels.
    picture->fill(Qt::white);
  }
  return *picture;
}

void PlaneViews::DrawLabel(QImage &picture, const char *label) const {
  QPainter painter(&picture);
  painter.setFont(LabelFont);
  // The window's text color, unless it cannot be read on the white surface
  // (a dark theme's light text): then black.
  painter.setPen(
      ReadableOn(Qt::white, QGuiApplication::palette().color(QPalette::WindowText), Qt::black));
  // The white background covers lines of earlier passes, so the label stays legible when it is
  // redrawn.
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::white);
  // drawText takes the baseline: an ascent of 15 puts it at y = 17, the text's top at 2.
  painter.drawText(LabelPosition + QPoint(0, QFontMetrics(LabelFont).ascent()), label);
}

void PlaneViews::LineTo(PlaneView view, PixelPoint target) {
  ViewState &drawn = Views[view];
  DrawLine(Surface(view), drawn.PenPosition, target, PassColor);
  drawn.PenPosition = target;
  ++drawn.Points;
}

} // namespace korvane
