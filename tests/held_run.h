// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTest>

#include "generation/run_progress.h"

namespace korvane::testing {

// A slow follower of a run that the test controls: until released, it
// holds each of the run's progress reports for HoldMilliseconds with the
// events running, so that what Qt does on a timer of its own (an animated
// click) lands while the run is still going; once released, the run goes
// on at its own speed.
class HeldRun : public RunObserver {
public:
  static constexpr int HoldMilliseconds = 50;

  bool KeepRunning(double) override {
    QElapsedTimer held;
    held.start();
    while (!Released && held.elapsed() < HoldMilliseconds)
      QTest::qWait(1);
    return true;
  }
  void Release() { Released = true; }

private:
  bool Released = false;
};

} // namespace korvane::testing
