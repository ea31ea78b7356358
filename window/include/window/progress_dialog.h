// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProgressDialog>
#include <QWidget>
#include <memory>

#include "generation/run_progress.h"
#include "window/input_hold.h"

namespace korvane {

// Follows a run started from the window. A run that is still going after
// half a second gets a progress dialog over the window, with a Hungarian
// label, the share of the angle covered and a "Mégse" button that stops the
// run (the dialog stays until the run has ended); a shorter run never sees
// one. While the dialog is up the window takes no input, but closing it
// stops the run (Stop), and the views show what has been drawn so far,
// repainted a few times a second. The bar moves by whole
// percents and at most once a second, so that a screen reader speaks the
// dialog first and then no more than a percentage a second; it is named
// after the label, which is linked to it. Its times are read from a steady
// clock (tests give one of their own).
class RunProgressDialog : public RunObserver {
public:
  static constexpr int ShowAfterMilliseconds = 500;
  static constexpr int Steps = 100;
  static constexpr int RepaintMilliseconds = 250;
  static constexpr int ValueMilliseconds = 1000;

  explicit RunProgressDialog(QWidget *window, ProgressClock clock = std::chrono::steady_clock::now);
  // The dialog goes with the run; if it held the activation, the window
  // takes it back.
  ~RunProgressDialog() override;
  bool KeepRunning(double fractionDone) override;
  // Ends the run at its next report.
  void Stop() { Stopped = true; }

private:
  void Open(double fractionDone);
  // Whether the milliseconds have gone by on the clock since `since`.
  bool Passed(std::chrono::steady_clock::time_point since, int milliseconds) const;

  QWidget *Window;
  ProgressClock Clock;
  std::chrono::steady_clock::time_point Start;
  std::chrono::steady_clock::time_point LastRepaint;
  std::chrono::steady_clock::time_point LastValue;
  std::unique_ptr<InputHold> Hold;
  std::unique_ptr<QProgressDialog> Dialog;
  bool Stopped = false;
};

} // namespace korvane
