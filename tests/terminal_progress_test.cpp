// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace korvane {
namespace {

// What the bar drew for each share done, read from a pipe; each share is
// given once the bar may be drawn again (waiting, never racing the clock).
std::string DrawnFor(std::initializer_list<double> shares) {
  int pipe[2];
  EXPECT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
  {
    TerminalProgress bar(true, pipe[1]);
    std::this_thread::sleep_for(TerminalProgress::ShowAfter);
    for (const double share : shares) {
      std::this_thread::sleep_for(TerminalProgress::RedrawAfter);
      bar.KeepRunning(share);
    }
  }
  ::close(pipe[1]);
  std::string drawn;
  char chunk[4096];
  for (ssize_t got; (got = ::read(pipe[0], chunk, sizeof chunk)) > 0;)
    drawn.append(chunk, static_cast<std::size_t>(got));
  ::close(pipe[0]);
  return drawn;
}

// The bar and the percentage are cut down, never rounded up: a run at
// 99.6 % shows 99 %, and only the whole run shows 100 %; the bar is wiped
// when the run ends.
TEST(TerminalProgress, ShowsWholePercentsCutDown) {
  const std::string drawn = DrawnFor({0.004, 0.996, 1.0});
  const std::string wipe = "\r" + std::string(TerminalProgress::BarWidth + 10, ' ') + "\r";
  EXPECT_EQ(drawn, "\r[----------------------------------------] 0 %"
                   "\r[#######################################-] 99 %"
                   "\r[########################################] 100 %" +
                       wipe);
}

} // namespace
} // namespace korvane
