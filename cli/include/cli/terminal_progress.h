// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

#include "generation/run_progress.h"

namespace korvane {

// Follows a run of `korvane generate`: stops it once a cancel signal was
// caught (CatchCancelSignals; as "Mégse" does in the window), and, on a
// terminal, shows a one-line
// progress bar on standard error for a run still going after half a second,
// redrawn at most five times a second and wiped when the run ends.
class TerminalProgress : public RunObserver {
public:
  static constexpr std::chrono::milliseconds ShowAfter{500};
  static constexpr std::chrono::milliseconds RedrawAfter{200};
  static constexpr int BarWidth = 40;

  TerminalProgress(bool showBar, int errorDescriptor,
                   ProgressClock clock = std::chrono::steady_clock::now);
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress &) = delete;
  TerminalProgress &operator=(const TerminalProgress &) = delete;

  bool KeepRunning(double fractionDone) override;

private:
  void Draw(double fractionDone);
  void Wipe();

  bool ShowBar;
  int Descriptor;
  ProgressClock Clock;
  std::chrono::steady_clock::time_point Start;
  std::chrono::steady_clock::time_point LastDrawn{};
  bool Drawn = false;
};

} // namespace korvane
