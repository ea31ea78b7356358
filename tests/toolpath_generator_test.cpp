// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/toolpath_generator.h"
#include "runtime/trigonometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "runtime/decimal_separator.h"
#include "runtime/floating_point_error.h"
#include "tests/recording_sink.h"
#include "tests/scripted_random.h"

namespace korvane {
namespace {

using testing::RecordingSink;
using testing::ScriptedRandom;

constexpr PlaneFlags AllPlanes{true, true, true};

// Radius 30, deviation 2, step 2, Z factor 0.5; 0.004 revolutions (1.44
// degrees) end every pass after its first point.
constexpr ToolpathNumbers OneStep{30, 2, 2, 0.004, 0.5};

std::vector<PathPoint> RunScripted(const ToolpathNumbers &numbers, const PlaneFlags &enabled,
                                   ScriptedRandom &random) {
  RecordingSink sink;
  PathSink *sinks[] = {&sink};
  korvane::RunPasses(numbers, CheckStepBounds(numbers, enabled), enabled, sinks, random);
  return sink.Points;
}

std::vector<PathPoint> RunSeeded(const ToolpathNumbers &numbers, const PlaneFlags &enabled,
                                 std::uint64_t seed) {
  RecordingSink sink;
  PathSink *sinks[] = {&sink};
  PortableRandom random(seed);
  korvane::RunPasses(numbers, CheckStepBounds(numbers, enabled), enabled, sinks, random);
  return sink.Points;
}

TEST(ToolpathGenerator, WorkedExampleInEveryPass) {
  // Direction 90, angle step 1.5, deviation 1.2, in every pass.
  ScriptedRandom random({9000, 15000, 12000, 9000, 15000, 12000, 9000, 15000, 12000});
  const std::vector<PathPoint> points = RunScripted(OneStep, AllPlanes, random);
  ASSERT_EQ(points.size(), 3u);
  const struct {
    Plane Pass;
    double X, Y, Z;
  } expected[] = {{PlaneXY, 29.98972, 0.78531, 0.6},
                  {PlaneYZ, 1.2, 0.78531, 14.99486},
                  {PlaneXZ, 29.98972, 1.2, 0.39265}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(points[i].Plane, expected[i].Pass);
    EXPECT_NEAR(points[i].CircleX, 29.98972, 5e-6);
    EXPECT_NEAR(points[i].CircleY, 0.78531, 5e-6);
    EXPECT_NEAR(points[i].AxialOffset, 1.2, 1e-15);
    EXPECT_NEAR(points[i].X, expected[i].X, 5e-6);
    EXPECT_NEAR(points[i].Y, expected[i].Y, 5e-6);
    EXPECT_NEAR(static_cast<double>(points[i].Z), expected[i].Z, 5e-6);
  }
  const std::vector<std::uint32_t> stepBounds{36000, 20000, 20000};
  EXPECT_EQ(random.Bounds.size(), 9u);
  for (std::size_t i = 0; i < random.Bounds.size(); ++i)
    EXPECT_EQ(random.Bounds[i], stepBounds[i % 3]) << "draw " << i;
}

// Clockwise, the same draws take every pass the other way round: the angle
// goes 30 and 90 degrees negatively, so the circle's Y is -R sin(a), which
// lands in machine Y on the X-Y and Y-Z passes and, times the Z factor, in
// Z on the X-Z pass; the progress angle still counts up, and the draws asked
// for are the counter-clockwise run's.
TEST(ToolpathGenerator, ClockwiseTakesTheAngleNegatively) {
  const ToolpathNumbers quarter{30, 2, 90, 0.25, 0.5};
  // Each point: direction 0 (no axial offset), angle step, deviation 0.
  const std::vector<std::uint32_t> draws{0, 300000, 0, 0, 600000, 0};
  std::vector<std::uint32_t> script;
  for (int pass = 0; pass < 3; ++pass)
    script.insert(script.end(), draws.begin(), draws.end());
  ScriptedRandom clockwise(script);
  ScriptedRandom counterClockwise(script);
  RecordingSink sink;
  PathSink *sinks[] = {&sink};
  RunPasses(quarter, CheckStepBounds(quarter, AllPlanes), AllPlanes, sinks, clockwise,
            Rotation::Clockwise);
  RunScripted(quarter, AllPlanes, counterClockwise);
  EXPECT_EQ(clockwise.Bounds, counterClockwise.Bounds);
  ASSERT_EQ(sink.Points.size(), 6u);
  const long double pi = std::acos(-1.0L);
  for (std::size_t i = 0; i < sink.Points.size(); ++i) {
    const PathPoint &point = sink.Points[i];
    const long double angle = i % 2 == 0 ? 30 : 90;
    const long double x = 30 * std::cos(angle * pi / 180);
    const long double y = -30 * std::sin(angle * pi / 180);
    const struct {
      long double X, Y, Z;
    } expected[] = {{x, y, 0}, {0, y, 0.5L * x}, {x, 0, 0.5L * y}};
    const auto &machine = expected[i / 2];
    SCOPED_TRACE(i);
    EXPECT_EQ(point.Angle, angle);
    EXPECT_NEAR(point.X, machine.X, 1e-12);
    EXPECT_NEAR(point.Y, machine.Y, 1e-12);
    EXPECT_NEAR(static_cast<double>(point.Z), machine.Z, 1e-12);
  }
}

TEST(ToolpathGenerator, ZIsTheUnroundedExtendedProduct) {
  ScriptedRandom random({4321, 15000, 12345});
  const ToolpathNumbers numbers{30, 2, 2, 0.004, 0.1};
  const std::vector<PathPoint> points = RunScripted(numbers, {true, false, false}, random);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].Z, static_cast<long double>(0.1) * points[0].AxialOffset);
}

TEST(ToolpathGenerator, DisabledPassOnlyBeginsAndEndsAndDrawsNothing) {
  ScriptedRandom random({9000, 15000, 12000});
  RecordingSink sink;
  PathSink *sinks[] = {&sink};
  const PlaneFlags onlyYZ{false, true, false};
  korvane::RunPasses(OneStep, CheckStepBounds(OneStep, onlyYZ), onlyYZ, sinks, random);
  const std::vector<std::string> expected{"begin X-Y off", "end X-Y off", "begin Y-Z on",
                                          "point Y-Z",     "end Y-Z on",  "begin X-Z off",
                                          "end X-Z off"};
  EXPECT_EQ(sink.Events, expected);
  EXPECT_EQ(random.Bounds.size(), 3u);
}

TEST(ToolpathGenerator, HandsEveryEventToEachSinkInListOrder) {
  std::vector<std::string> log;
  RecordingSink file("file", &log);
  RecordingSink views("views", &log);
  PathSink *sinks[] = {&file, &views};
  ScriptedRandom random({9000, 15000, 12000});
  const PlaneFlags onlyXY{true, false, false};
  korvane::RunPasses(OneStep, CheckStepBounds(OneStep, onlyXY), onlyXY, sinks, random);
  const std::vector<std::string> expected{
      "file begin X-Y on", "views begin X-Y on", "file point X-Y",     "views point X-Y",
      "file end X-Y on",   "views end X-Y on",   "file begin Y-Z off", "views begin Y-Z off",
      "file end Y-Z off",  "views end Y-Z off",  "file begin X-Z off", "views begin X-Z off",
      "file end X-Z off",  "views end X-Z off"};
  EXPECT_EQ(log, expected);
}

TEST(ToolpathGenerator, NoRevolutionsGiveNoPoints) {
  for (const double revolutions : {0.0, -1.0, -1e300}) {
    ToolpathNumbers numbers = OneStep;
    numbers.Revolutions = revolutions;
    ScriptedRandom random({});
    EXPECT_TRUE(RunScripted(numbers, AllPlanes, random).empty());
    EXPECT_TRUE(random.Bounds.empty());
  }
}

TEST(ToolpathGenerator, ZeroDeviationGivesExactCircles) {
  for (const double deviation : {0.0, 0.00004}) {
    const ToolpathNumbers numbers{30, deviation, 2, 1, 0.5};
    const std::vector<PathPoint> points = RunSeeded(numbers, AllPlanes, 77);
    ASSERT_GT(points.size(), 3 * 180u);
    for (const PathPoint &point : points) {
      EXPECT_EQ(point.AxialOffset, 0.0);
      EXPECT_NEAR(std::hypot(point.CircleX, point.CircleY), 30.0, 1e-12);
    }
  }
}

// The angle of a point on an undisturbed circle, in degrees, 0 ... 360.
double AngleOf(const PathPoint &point) {
  const double degrees = std::atan2(point.CircleY, point.CircleX) * 180 / std::numbers::pi;
  return degrees < -1e-9 ? degrees + 360 : degrees;
}

TEST(ToolpathGenerator, FractionalRevolutionsEndWithOneStepOfOvershoot) {
  const ToolpathNumbers quarter{30, 0, 2, 0.25, 1};
  const std::vector<PathPoint> points = RunSeeded(quarter, {true, false, false}, 3);
  ASSERT_GE(points.size(), 45u);
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    EXPECT_LT(AngleOf(points[i]), 90.0 + 1e-9);
  EXPECT_GE(AngleOf(points.back()), 90.0 - 1e-9);
  EXPECT_LT(AngleOf(points.back()), 92.0);
}

TEST(ToolpathGenerator, APointExactlyOnTheEndIsThePassesLast) {
  // A quarter turn ends at 90 degrees; one step of 90 lands on it.
  const ToolpathNumbers quarter{30, 0, 100, 0.25, 1};
  ScriptedRandom random({0, 900000, 0});
  const std::vector<PathPoint> points = RunScripted(quarter, {true, false, false}, random);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].Angle, 90.0);
  EXPECT_EQ(random.Bounds.size(), 3u);
}

TEST(ToolpathGenerator, PointsStayWithinRadiusPlusMinusDeviation) {
  const ToolpathNumbers numbers{10, 3, 5, 2, 1};
  for (const PathPoint &point : RunSeeded(numbers, AllPlanes, 11)) {
    const double distance = std::hypot(point.CircleX, point.CircleY);
    EXPECT_LE(distance, 13.0);
    EXPECT_GE(distance, 7.0);
    EXPECT_LT(std::fabs(point.AxialOffset), 3.0);
  }
}

TEST(ToolpathGenerator, SameSeedSamePoints) {
  const ToolpathNumbers numbers{30, 2, 2, 1, 0.5};
  const std::vector<PathPoint> first = RunSeeded(numbers, AllPlanes, 4242);
  const std::vector<PathPoint> second = RunSeeded(numbers, AllPlanes, 4242);
  const std::vector<PathPoint> other = RunSeeded(numbers, AllPlanes, 4243);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].X, second[i].X);
    EXPECT_EQ(first[i].Y, second[i].Y);
    EXPECT_EQ(first[i].Z, second[i].Z);
  }
  EXPECT_NE(first[0].X, other[0].X);
}

class StepBoundsCheck : public ::testing::Test {
protected:
  void SetUp() override { SetDecimalSeparator(','); }
  static std::string Refusal(double maxAngleStep, double maxDeviation) {
    try {
      CheckStepBounds({30, maxDeviation, maxAngleStep, 1, 1}, AllPlanes);
    } catch (const UserError &error) {
      return error.Kind() == ErrorKind::StepOutOfRange ? error.what() : "another kind of error";
    }
    return "accepted";
  }
};

TEST_F(StepBoundsCheck, RefusesBoundsThatCouldNeverEndOrCount) {
  const std::string angleRange = "A Max.szög növekmény értéke "
                                 "0,0002 és 214748,3647 között legyen.";
  const std::string deviationRange = "A Max. kitérés értéke 0 "
                                     "és 214748,3647 között legyen.";
  const struct {
    double AngleStep;
    double Deviation;
    std::string Outcome;
  } rows[] = {
      {2, 2, "accepted"},           {0.0002, 0, "accepted"},
      {0.00004, 2, angleRange},     {0.0001, 2, angleRange},
      {-1, 2, angleRange},          {214748.3647, 214748.3647, "accepted"},
      {214748.3648, 2, angleRange}, {2, 214748.3648, deviationRange},
      {2, -0.0001, deviationRange}, {2, 0.00004, "accepted"},
  };
  for (const auto &row : rows)
    EXPECT_EQ(Refusal(row.AngleStep, row.Deviation), row.Outcome)
        << row.AngleStep << " " << row.Deviation;
}

TEST_F(StepBoundsCheck, BeyondSixtyFourBitsIsInvalidOperation) {
  EXPECT_THROW(CheckStepBounds({30, 2, 1e300, 1, 1}, AllPlanes), FloatingPointError);
  EXPECT_THROW(CheckStepBounds({30, -1e300, 2, 1, 1}, AllPlanes), FloatingPointError);
}

TEST_F(StepBoundsCheck, AnythingGoesWhenNoPointIsMade) {
  EXPECT_NO_THROW(CheckStepBounds({30, -5, 0, 0, 1}, AllPlanes));
  EXPECT_NO_THROW(CheckStepBounds({30, -5, 1e300, 1, 1}, {false, false, false}));
}

} // namespace
} // namespace korvane
