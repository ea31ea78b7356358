// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::testing {

// A terminal whose output is stopped, as Ctrl-S stops it: a command whose
// progress bar goes there waits at the bar's first drawing, half a second
// into its run, until the test starts the output again. So a run that the
// test signals is still going, however busy the machine.
class StoppedTerminal {
public:
  StoppedTerminal();
  ~StoppedTerminal();
  StoppedTerminal(const StoppedTerminal &) = delete;
  StoppedTerminal &operator=(const StoppedTerminal &) = delete;

  // The side a program writes to.
  int Side() const { return Program; }
  // Lets the held writes go on.
  void Start() const;

private:
  int Reader = -1;
  int Program = -1;
};

} // namespace korvane::testing
