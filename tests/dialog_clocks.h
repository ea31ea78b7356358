// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace korvane::testing {

// Clocks for the progress dialog, so that whether it opens and how often it
// moves its bar and repaints the views does not hang on the machine's speed
// or on the system's clock.

// A clock that stands still: no run outlasts the dialog's delay.
inline std::chrono::steady_clock::time_point StandingClock() { return {}; }

// A clock that moves on a minute at each reading: the dialog opens at a
// run's first report, and the bar moves and the views repaint at every one.
inline std::chrono::steady_clock::time_point RacingClock() {
  static std::chrono::steady_clock::time_point now;
  return now += std::chrono::minutes(1);
}

} // namespace korvane::testing
