// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/run_progress.h"

#include <gtest/gtest.h>
#include <chrono>
#include <vector>

#include "tests/recording_sink.h"

namespace korvane {
namespace {

// Notes every report; says stop at the report numbered StopAt (1-based).
class RecordingObserver : public RunObserver {
public:
  bool KeepRunning(double fractionDone) override {
    Fractions.push_back(fractionDone);
    return Fractions.size() != StopAt;
  }
  std::vector<double> Fractions;
  std::size_t StopAt = 0;
};

using Clock = std::chrono::steady_clock;

// A clock that stands still, so only the point count brings reports.
Clock::time_point StandingClock() { return {}; }

// A clock that moves a second each time it is read.
Clock::time_point RacingClock() {
  static Clock::time_point now;
  return now += std::chrono::seconds(1);
}

void RunWith(const ToolpathNumbers &numbers, const PlaneFlags &enabled, RunObserver &observer,
             testing::RecordingSink &file, ProgressClock clock = StandingClock) {
  RunProgress progress(numbers, enabled, observer, clock);
  PathSink *sinks[] = {&file, &progress};
  PortableRandom random(7);
  RunPasses(numbers, CheckStepBounds(numbers, enabled), enabled, sinks, random);
}

// Two enabled passes of 20 turns: the first pass reports shares up to one
// half, the second from one half to one, in order, every ReportInterval
// points.
TEST(RunProgress, ReportsTheShareOfTheAngleOverAllEnabledPasses) {
  RecordingObserver observer;
  testing::RecordingSink file;
  RunWith({30, 2, 2, 20, 1}, {true, false, true}, observer, file);
  ASSERT_EQ(observer.Fractions.size(), file.Points.size() / RunProgress::ReportInterval);
  ASSERT_GE(observer.Fractions.size(), 2u);
  for (std::size_t i = 1; i < observer.Fractions.size(); ++i)
    EXPECT_GT(observer.Fractions[i], observer.Fractions[i - 1]);
  EXPECT_GT(observer.Fractions.front(), 0);
  EXPECT_LT(observer.Fractions.front(), 0.5);
  EXPECT_GT(observer.Fractions.back(), 0.5);
  EXPECT_LE(observer.Fractions.back(), 1);
  const PathPoint &reported = file.Points[RunProgress::ReportInterval - 1];
  EXPECT_DOUBLE_EQ(observer.Fractions.front(), reported.Angle / (2 * 20 * 360));
}

TEST(RunProgress, ObserverStopsTheRunAtOnce) {
  RecordingObserver observer;
  observer.StopAt = 2;
  testing::RecordingSink file;
  EXPECT_THROW(RunWith({30, 2, 2, 20, 1}, {true, true, true}, observer, file), RunCancelled);
  EXPECT_EQ(file.Points.size(), 2 * RunProgress::ReportInterval);
  EXPECT_EQ(file.Events.back().rfind("point ", 0), 0u);
}

// When points come slowly, the report comes by the clock: at the first
// ClockInterval points after ReportPeriod has passed.
TEST(RunProgress, SlowPointsAreReportedByTheClock) {
  RecordingObserver observer;
  testing::RecordingSink file;
  RunWith({30, 2, 2, 20, 1}, {true, false, false}, observer, file, RacingClock);
  ASSERT_EQ(observer.Fractions.size(), file.Points.size() / RunProgress::ClockInterval);
  const PathPoint &reported = file.Points[RunProgress::ClockInterval - 1];
  EXPECT_DOUBLE_EQ(observer.Fractions.front(), reported.Angle / (20 * 360));
}

// Every wait of a write for a slow reader is a report, and may stop the run.
TEST(RunProgress, WaitingWritesAreReported) {
  RecordingObserver observer;
  observer.StopAt = 2;
  RunProgress progress({30, 2, 2, 1, 1}, {true, true, true}, observer, StandingClock);
  progress.StillWaiting();
  EXPECT_THROW(progress.StillWaiting(), RunCancelled);
  EXPECT_EQ(observer.Fractions, (std::vector<double>{0, 0}));
}

// A pass's last point steps past its end; until the next pass begins, the
// share stays at that pass's end, not beyond it.
TEST(RunProgress, TheLastStepPastAPassEndCountsAsThatEnd) {
  RecordingObserver observer;
  RunProgress progress({30, 2, 2, 0.25, 1}, {true, true, false}, observer, StandingClock);
  progress.BeginPass(PlaneXY, true);
  PathPoint overshoot{};
  overshoot.Angle = 91.5;
  progress.AddPoint(overshoot);
  progress.StillWaiting();
  EXPECT_EQ(observer.Fractions, (std::vector<double>{0.5}));
}

TEST(RunProgress, ShortRunIsNeverReported) {
  RecordingObserver observer;
  testing::RecordingSink file;
  RunWith({30, 2, 2, 1, 1}, {true, true, true}, observer, file);
  EXPECT_TRUE(observer.Fractions.empty());
}

} // namespace
} // namespace korvane
