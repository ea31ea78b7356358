#pragma once

#include <cstddef>
#include <stdexcept>

#include "toolpath/toolpath_generator.h"

namespace korvane {

// Follows a run and may stop it: the window's progress dialog.
class RunObserver {
public:
  virtual ~RunObserver() = default;
  // Told how far the run has come, as the share (0 ... 1) of the angle that
  // all enabled passes together have to cover. Returns false to stop it.
  virtual bool KeepRunning(double fractionDone) = 0;
};

// A run that its observer stopped. Not a failure: nothing is shown for it.
class RunCancelled : public std::runtime_error {
public:
  RunCancelled() : std::runtime_error("cancelled") {}
};

// A receiver of the run, after the file and the views, that tells the
// observer every ReportInterval points how far the run has come and ends it
// with RunCancelled when the observer says so. Progress is the angle reached
// out of Revolutions x 360 per enabled pass.
class RunProgress : public PathSink {
public:
  static constexpr std::size_t ReportInterval = 4096;

  RunProgress(const ToolpathNumbers &numbers, const PlaneFlags &enabled, RunObserver &observer);
  void BeginPass(Plane plane, bool enabled) override;
  void AddPoint(const PathPoint &point) override {
    if (++PointsSinceReport == ReportInterval) [[unlikely]]
      Report(point.Angle);
  }
  void EndPass(Plane plane, bool enabled) override;

private:
  void Report(double angle);

  RunObserver &Observer;
  const Extended PassAngle;
  Extended TotalAngle = 0;
  Extended FinishedAngle = 0;
  std::size_t PointsSinceReport = 0;
};

} // namespace korvane
