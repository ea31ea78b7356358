// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/stopped_terminal.h"

#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace korvane::testing {

StoppedTerminal::StoppedTerminal() {
  if (openpty(&Reader, &Program, nullptr, nullptr, nullptr) != 0 ||
      tcflow(Program, TCOOFF) != 0)
    throw std::runtime_error("no terminal to hold a run with");
}

// A run still held (a test that failed before it let the run go) goes on,
// and ends by itself, rather than wait on the terminal for ever.
StoppedTerminal::~StoppedTerminal() {
  Start();
  close(Program);
  close(Reader);
}

void StoppedTerminal::Start() const { tcflow(Program, TCOON); }

} // namespace korvane::testing
