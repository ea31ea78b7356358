// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/stopped_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace korvane::testing {
namespace {

// Reads the terminal's other side until it has nothing more to give or the
// ending is told; it waits on no clock.
void ReadAway(int reader, int ending) {
  pollfd watched[] = {{reader, POLLIN, 0}, {ending, POLLIN, 0}};
  char bytes[4096];
  while (poll(watched, 2, -1) >= 0 && watched[1].revents == 0)
    if ((watched[0].revents & POLLIN) == 0 || read(reader, bytes, sizeof bytes) <= 0)
      return;
}

} // namespace

StoppedTerminal::StoppedTerminal() {
  if (openpty(&Reader, &Program, nullptr, nullptr, nullptr) != 0 || tcflow(Program, TCOOFF) != 0 ||
      pipe2(Ending, O_CLOEXEC) != 0)
    throw std::runtime_error("no terminal to hold a run with");
}

// A run still held (a test that failed before it let the run go) goes on,
// and ends by itself, rather than wait on the terminal for ever.
StoppedTerminal::~StoppedTerminal() {
  Start();
  const char end = 1;
  [[maybe_unused]] const ssize_t told = write(Ending[1], &end, 1);
  Reading.join();
  for (const int descriptor : {Program, Reader, Ending[0], Ending[1]})
    close(descriptor);
}

void StoppedTerminal::Start() {
  tcflow(Program, TCOON);
  if (!Reading.joinable())
    Reading = std::thread(ReadAway, Reader, Ending[0]);
}

} // namespace korvane::testing
