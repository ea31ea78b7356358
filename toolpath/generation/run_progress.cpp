// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/run_progress.h"

#include <algorithm>

namespace korvane {

// TotalAngle counts the enabled planes only: two enabled passes of 360 make 720.
RunProgress::RunProgress(const ToolpathNumbers &numbers, const PlaneFlags &enabled,
                         RunObserver &observer, ProgressClock clock)
    : Observer(observer), Clock(clock), PassAngle(PassEndAngle(numbers)), LastReport(clock()) {
  for (const bool on : enabled)
    TotalAngle += on ? PassAngle : 0;
}

void RunProgress::BeginPass(Plane, bool) { Angle = 0; }

void RunProgress::EndPass(Plane, bool enabled) {
  if (enabled)
    FinishedAngle += PassAngle;
  Angle = 0;
}

void RunProgress::ReportWhenDue() {
  if (PointsSinceReport == ReportInterval || Clock() - LastReport >= ReportPeriod)
    Report();
}

// The last point may lie past the end angle, so Angle is capped at PassAngle. With one 360 pass
// finished and the second of two at 90, the fraction is 450 / 720 = 0.625. A run without any angle
// reports 1.
void RunProgress::Report() {
  PointsSinceReport = 0;
  LastReport = Clock();
  const Extended reached = FinishedAngle + std::min<Extended>(Angle, PassAngle);
  const double fraction = TotalAngle > 0 ? static_cast<double>(reached / TotalAngle) : 1;
  if (!Observer.KeepRunning(std::clamp(fraction, 0.0, 1.0)))
    throw RunCancelled();
}

} // namespace korvane
