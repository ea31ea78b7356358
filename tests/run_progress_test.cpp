#include "toolpath/run_progress.h"

#include <gtest/gtest.h>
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

void RunWith(const ToolpathNumbers &numbers, const PlaneFlags &enabled, RunObserver &observer,
             testing::RecordingSink &file) {
  RunProgress progress(numbers, enabled, observer);
  PathSink *sinks[] = {&file, &progress};
  PortableRandom random(7);
  Run(numbers, CheckStepBounds(numbers, enabled), enabled, sinks, random);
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

TEST(RunProgress, ShortRunIsNeverReported) {
  RecordingObserver observer;
  testing::RecordingSink file;
  RunWith({30, 2, 2, 1, 1}, {true, true, true}, observer, file);
  EXPECT_TRUE(observer.Fractions.empty());
}

} // namespace
} // namespace korvane
