// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>

#include "files/text_file.h"
#include "generation/toolpath_generator.h"

namespace korvane {

// Follows a run and may stop it: the window's progress dialog.
class RunObserver {
public:
  virtual ~RunObserver() = default;
  // Told how far the run has come, as the share (0 ... 1) of the angle that
  // all enabled passes together have to cover. Returns false to stop it.
  virtual bool KeepRunning(double fractionDone) = 0;
};

// A run that its observer stopped. Not a failure, and so no UserError nor any
// other standard exception: nothing is shown for it.
struct RunCancelled {};

using ProgressClock = std::chrono::steady_clock::time_point (*)();

// A receiver of the run, after the file and the views, that tells the
// observer how far the run has come and ends it with RunCancelled when the
// observer says so. It reports every ReportInterval points, and also once
// ReportPeriod has passed since the last report (the clock is read every
// ClockInterval points), and while a write waits for a slow reader, so the
// observer is heard in time whatever each point costs. Progress is the angle
// reached out of Revolutions x 360 per enabled pass.
class RunProgress : public PathSink, public WriteWaiter {
public:
  static constexpr std::size_t ReportInterval = 4096;
  static constexpr std::size_t ClockInterval = 64;
  static constexpr std::chrono::milliseconds ReportPeriod{100};

  RunProgress(const ToolpathNumbers &numbers, const PlaneFlags &enabled, RunObserver &observer,
              ProgressClock clock = std::chrono::steady_clock::now);
  void BeginPass(Plane plane, bool enabled) override;
  void AddPoint(const PathPoint &point) override {
    Angle = point.Angle;
    if (++PointsSinceReport % ClockInterval == 0) [[unlikely]]
      ReportWhenDue();
  }
  void EndPass(Plane plane, bool enabled) override;
  void StillWaiting() override { Report(); }

private:
  void ReportWhenDue();
  void Report();

  RunObserver &Observer;
  ProgressClock Clock;
  const Extended PassAngle;
  Extended TotalAngle = 0;
  Extended FinishedAngle = 0;
  double Angle = 0;
  std::size_t PointsSinceReport = 0;
  std::chrono::steady_clock::time_point LastReport;
};

} // namespace korvane
