/*
 * Turns the angle of a run's points into a share of the whole run for the observer, and throws
 * when the observer declines to go on.
 */
#include "toolpath/run_progress.h"

#include <algorithm>

namespace korvane {

RunProgress::RunProgress(const ToolpathNumbers &numbers, const PlaneFlags &enabled,
                         RunObserver &observer)
    : Observer(observer), PassAngle(PassEndAngle(numbers)) {
  for (const bool on : enabled)
    TotalAngle += on ? PassAngle : 0;
}

void RunProgress::BeginPass(Plane, bool) {}

void RunProgress::EndPass(Plane, bool enabled) {
  if (enabled)
    FinishedAngle += PassAngle;
}

void RunProgress::Report(double angle) {
  PointsSinceReport = 0;
  const Extended reached = FinishedAngle + std::min<Extended>(angle, PassAngle);
  // With two passes of 360 degrees, 180 in the second gives (360 + 180) / 720 = 0.75; without an
  // angle to cover the run counts as done.
  const double fraction = TotalAngle > 0 ? static_cast<double>(reached / TotalAngle) : 1;
  if (!Observer.KeepRunning(std::clamp(fraction, 0.0, 1.0)))
    throw RunCancelled();
}

} // namespace korvane
