// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/plane_views.h"
#include "window/raster_line.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "runtime/decimal_separator.h"
#include "runtime/floating_point_error.h"
#include "tests/error_text.h"
#include "tests/picture_probe.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/scripted_random.h"
#include "window/standard_font.h"

namespace korvane {
namespace {

using testing::ColorBounds;
using testing::CountColor;
using testing::OnlyLabel;
using testing::ScriptedRandom;

using testing::Blue;
using testing::Green;
using testing::Red;

class PlaneViewsTest : public ::testing::Test {
protected:
  void Draw(const ToolpathNumbers &numbers, const PlaneFlags &enabled, RandomSource &random) {
    Views.Clear();
    Views.Prepare(numbers.Radius, numbers.MaxDeviation, numbers.ZFactor);
    PathSink *sinks[] = {&Views};
    korvane::RunPasses(numbers, CheckStepBounds(numbers, enabled), enabled, sinks, random);
  }
  void DrawSeeded(const ToolpathNumbers &numbers, const PlaneFlags &enabled) {
    PortableRandom random(31);
    Draw(numbers, enabled, random);
  }
  const QImage &Image(int number) const {
    return *Views.Picture(static_cast<PlaneView>(number - 1));
  }

  std::array<QColor, PlaneCount> Colors{Blue, Red, Green};
  PlaneViews Views{Colors};
};

TEST_F(PlaneViewsTest, WorkedExampleLandsAt216And116) {
  ScriptedRandom random({9000, 15000, 12000});
  Draw({30, 2, 2, 0.004, 0.5}, {true, false, false}, random);
  for (const int image : {1, 2}) {
    EXPECT_EQ(Image(image).pixelColor(216, 116), Blue) << image;
    EXPECT_EQ(Image(image).pixelColor(113, 113), Blue) << image;
    EXPECT_EQ(Image(image).pixelColor(217, 116), Qt::white) << image;
    EXPECT_EQ(ColorBounds(Image(image), Blue), QRect(QPoint(113, 113), QPoint(216, 116)));
  }
}

TEST_F(PlaneViewsTest, SinglePassLeavesOtherViewsWithTheirLabelsOnly) {
  if (testing::LettersDrawnAsBoxes())
    GTEST_SKIP() << "this platform draws the labels' letters as boxes";
  for (const double zFactor : {0.5, 1.0}) {
    DrawSeeded({30, 2, 2, 1, zFactor}, {true, false, false});
    EXPECT_TRUE(OnlyLabel(Image(3)));
    EXPECT_TRUE(OnlyLabel(Image(4)));
    EXPECT_GT(CountColor(Image(1), Blue), 500);
    EXPECT_EQ(Image(1), Image(2)) << zFactor;
  }
}

TEST_F(PlaneViewsTest, EveryViewGetsItsLabel) {
  if (testing::LettersDrawnAsBoxes())
    GTEST_SKIP() << "this platform draws the labels' letters as boxes";
  DrawSeeded({30, 2, 2, 0, 1}, {true, true, true});
  for (const int image : {1, 2, 3, 4})
    EXPECT_TRUE(OnlyLabel(Image(image))) << image;
  EXPECT_NE(Image(3), Image(4));
}

// A label drawn on its own: the window's face in bold at the largest pixel
// size whose cell is at most 20 pixels high, the cell's top left corner at
// (4, 2), opaque on white.
QImage LabelAlone(const char *label) {
  int size = 20;
  while (QFontMetrics(StandardFace(size, true)).height() > 20)
    --size;
  QImage picture(226, 226, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setFont(StandardFace(size, true));
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::white);
  painter.drawText(QRect(4, 2, 222, 20), Qt::AlignLeft | Qt::AlignTop, label);
  return picture;
}

// Where a picture is not white.
std::vector<bool> InkOf(const QImage &picture) {
  std::vector<bool> ink;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      ink.push_back(picture.pixelColor(x, y) != Qt::white);
  return ink;
}

// Each view's label stands exactly where the label drawn on its own does,
// not a pixel higher, lower or aside.
TEST_F(PlaneViewsTest, LabelsStandInTheirCellAtFourTwo) {
  Views.Clear();
  Views.Prepare(30, 2, 1);
  Views.BeginPass(PlaneXZ, true);
  const char *labels[] = {"X-Y", "X-Y", "Y-Z", "X-Z"};
  for (const int image : {1, 2, 3, 4}) {
    const std::vector<bool> expected = InkOf(LabelAlone(labels[image - 1]));
    ASSERT_NE(std::count(expected.begin(), expected.end(), true), 0);
    EXPECT_TRUE(InkOf(Image(image)) == expected) << image;
  }
}

TEST_F(PlaneViewsTest, ZFactorShapesTheSinglePlaneViews) {
  struct Shape {
    double ZFactor;
    int Image;
    QColor Color;
    QSize Extent;
  };
  // Radius 30 without deviation: an exact circle of 110 pixels' radius,
  // squeezed by the Z factor on one axis.
  const Shape shapes[] = {
      {2, 3, Red, {111, 221}},   {2, 4, Green, {111, 221}},   {2, 2, Blue, {221, 111}},
      {0.5, 3, Red, {221, 111}}, {0.5, 4, Green, {221, 111}}, {0.5, 2, Blue, {221, 221}},
  };
  for (const Shape &shape : shapes) {
    DrawSeeded({30, 0, 2, 1, shape.ZFactor}, {true, true, true});
    const QSize extent = ColorBounds(Image(shape.Image), shape.Color).size();
    EXPECT_NEAR(extent.width(), shape.Extent.width(), 2) << shape.ZFactor << " " << shape.Image;
    EXPECT_NEAR(extent.height(), shape.Extent.height(), 2) << shape.ZFactor << " " << shape.Image;
  }
}

PathPoint PointAt(double x, double y) { return {PlaneXY, x, y, 0, x, y, 0}; }

TEST_F(PlaneViewsTest, NegativeSumMirrorsThroughTheCenter) {
  for (const double radius : {30.0, -30.0}) {
    Views.Clear();
    Views.Prepare(radius, 0, 1);
    Views.BeginPass(PlaneXY, true);
    Views.AddPoint(PointAt(24, 12));
    const int x = radius > 0 ? 201 : 25;
    const int y = radius > 0 ? 157 : 69;
    EXPECT_EQ(Image(1).pixelColor(x, y), Blue) << radius;
    EXPECT_EQ(ColorBounds(Image(1), Blue).size(), QSize(89, 45)) << radius;
  }
}

TEST_F(PlaneViewsTest, HalfwayCoordinatesRoundToEven) {
  // Radius + deviation of the drawn radius makes the scale 1.
  const struct {
    double X;
    int Pixel;
  } rows[] = {{0.5, 114}, {1.5, 114}, {2.5, 116}, {-0.5, 112}, {-1.5, 112}};
  for (const auto &row : rows) {
    Views.Clear();
    Views.Prepare(ViewGeometry::DrawnRadius, 0, 1);
    Views.BeginPass(PlaneXY, true);
    Views.AddPoint(PointAt(row.X, 0));
    const QRect line = ColorBounds(Image(1), Blue);
    EXPECT_EQ(row.X > 0 ? line.right() : line.left(), row.Pixel) << row.X;
  }
}

TEST_F(PlaneViewsTest, ClearDropsPicturesAndNextPassStartsWhite) {
  if (testing::LettersDrawnAsBoxes())
    GTEST_SKIP() << "this platform draws the labels' letters as boxes";
  Views.MakeWhiteSurfaces();
  Views.Clear();
  for (const PlaneView view : AllPlaneViews)
    EXPECT_EQ(Views.Picture(view), nullptr);
  Views.Prepare(30, 2, 1);
  Views.BeginPass(PlaneYZ, true);
  for (const int image : {1, 2, 3, 4}) {
    EXPECT_EQ(Image(image).size(), QSize(226, 226));
    EXPECT_TRUE(OnlyLabel(Image(image)));
  }
}

// Along the longer axis every pixel is lit; across it, the pixel nearest the
// exact line, a half going away from the start, whichever way the line runs.
TEST(RasterLine, HalvesAcrossTheLineGoAwayFromTheStart) {
  const struct {
    PixelPoint From;
    PixelPoint To;
    std::vector<QPoint> Lit;
  } rows[] = {
      {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {{0, 1}, {4, 0}, {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}}},
      {{4, 4}, {0, 3}, {{4, 4}, {3, 4}, {2, 3}, {1, 3}, {0, 3}}},
      {{0, 0}, {1, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
  };
  for (const auto &row : rows) {
    QImage picture(5, 5, QImage::Format_RGB32);
    picture.fill(Qt::white);
    DrawLine(picture, row.From, row.To, qRgb(0, 0, 255));
    for (const QPoint &expected : row.Lit)
      EXPECT_EQ(picture.pixel(expected), qRgb(0, 0, 255)) << expected.x() << "," << expected.y();
    int litCount = 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        litCount += picture.pixel(x, y) == qRgb(0, 0, 255) ? 1 : 0;
    EXPECT_EQ(litCount, 5);
  }
}

TEST_F(PlaneViewsTest, FarPointsAreClippedQuickly) {
  Views.Prepare(ViewGeometry::DrawnRadius, 0, 1);
  Views.BeginPass(PlaneXY, true);
  Views.AddPoint(PointAt(2e9, 0));
  EXPECT_EQ(ColorBounds(Image(1), Blue), QRect(QPoint(113, 113), QPoint(225, 113)));
  Views.AddPoint(PointAt(-2e9, 0));
  EXPECT_EQ(ColorBounds(Image(1), Blue), QRect(QPoint(0, 113), QPoint(225, 113)));
}

TEST_F(PlaneViewsTest, FarLinesAcrossTheWholeSixtyFourBitRangeAreDrawnExactly) {
  Views.Prepare(ViewGeometry::DrawnRadius, 0, 1);
  Views.BeginPass(PlaneXY, true);
  Views.AddPoint(PointAt(3e9, 0));
  EXPECT_EQ(ColorBounds(Image(1), Blue), QRect(QPoint(113, 113), QPoint(225, 113)));
  Views.Clear();
  Views.BeginPass(PlaneXY, true);
  Views.AddPoint(PointAt(-9.2e18, -4.6e18));
  Views.AddPoint(PointAt(9.2e18, 4.6e18));
  for (int x = 1; x < 226; x += 2) {
    const int y = 113 + (x - 113) / 2;
    EXPECT_EQ(Image(1).pixelColor(x, y), Blue) << x;
    EXPECT_EQ(Image(1).pixelColor(x, y - 1), Qt::white) << x;
    EXPECT_EQ(Image(1).pixelColor(x, y + 1), Qt::white) << x;
  }
}

TEST_F(PlaneViewsTest, CoordinateBeyondTheSixtyFourBitRangeIsInvalidOperation) {
  Views.Prepare(ViewGeometry::DrawnRadius, 0, 1);
  Views.BeginPass(PlaneXY, true);
  EXPECT_EQ(testing::ErrorTextOf<FloatingPointError>([&] { Views.AddPoint(PointAt(1e19, 0)); }),
            "Invalid floating point operation");
  EXPECT_EQ(Image(1).size(), QSize(226, 226));
}

class PlaneViewsPrepareTest : public PlaneViewsTest {
protected:
  std::string PressWith(const char *radius, const char *deviation) {
    SetDecimalSeparator(',');
    testing::ScratchDirectory scratch;
    testing::RecordingMessages messages;
    Views.MakeWhiteSurfaces();
    return testing::ErrorTextOf([&] {
      Generate({radius, deviation, "2", "1", "1", {true, true, true}}, &Views, messages);
    });
  }
};

TEST_F(PlaneViewsPrepareTest, FailuresLeaveNoPicture) {
  EXPECT_EQ(PressWith("-2", "2"), "Floating point division by zero");
  for (const PlaneView view : AllPlaneViews)
    EXPECT_EQ(Views.Picture(view), nullptr);
  EXPECT_EQ(PressWith("1E-310", "0"), "Floating point overflow");
  for (const PlaneView view : AllPlaneViews)
    EXPECT_EQ(Views.Picture(view), nullptr);
}

} // namespace
} // namespace korvane
