// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace korvane::testing {

// A terminal whose output is stopped, as Ctrl-S stops it: a command whose
// progress bar goes there waits at the bar's first drawing, half a second
// into its run, until the test starts the output again. So a run that the
// test signals is still going, however busy the machine. Once started, what
// the program writes there is read away, so that a run that goes on for
// long, redrawing its bar, never fills the terminal and waits on it again.
class StoppedTerminal {
public:
  StoppedTerminal();
  ~StoppedTerminal();
  StoppedTerminal(const StoppedTerminal &) = delete;
  StoppedTerminal &operator=(const StoppedTerminal &) = delete;

  // The side a program writes to.
  int Side() const { return Program; }
  // Lets the held writes go on, and reads away all that comes after.
  void Start();

private:
  int Reader = -1;
  int Program = -1;
  // Written to when the terminal goes, so that the reading ends.
  int Ending[2] = {-1, -1};
  std::thread Reading;
};

} // namespace korvane::testing
