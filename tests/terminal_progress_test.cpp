// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_progress.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;

// A clock the test moves by hand.
Clock::time_point Now;
Clock::time_point TestClock() { return Now; }

// What the bar drew for the shares given at these times after the run
// started, read from a pipe.
std::string DrawnAt(std::initializer_list<std::pair<std::chrono::milliseconds, double>> reports) {
  int pipe[2];
  EXPECT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
  Now = {};
  {
    TerminalProgress bar(true, pipe[1], TestClock);
    for (const auto &[after, share] : reports) {
      Now = Clock::time_point{} + after;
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

const std::string Wipe = "\r" + std::string(TerminalProgress::BarWidth + 10, ' ') + "\r";

// The bar and the percentage are cut down, never rounded up: a run at
// 99.6 % shows 99 %, and only the whole run shows 100 %; the bar is wiped
// when the run ends.
TEST(TerminalProgress, ShowsWholePercentsCutDown) {
  using std::chrono::milliseconds;
  const std::string drawn = DrawnAt({{milliseconds(500), 0.004},
                                     {milliseconds(700), 0.996},
                                     {milliseconds(900), 1.0}});
  EXPECT_EQ(drawn, "\r[----------------------------------------] 0 %"
                   "\r[#######################################-] 99 %"
                   "\r[########################################] 100 %" +
                       Wipe);
}

// Nothing is drawn for a run that ends within half a second, and the bar is
// drawn again only a fifth of a second after it was last drawn.
TEST(TerminalProgress, WaitsHalfASecondAndRedrawsAtMostFiveTimesASecond) {
  using std::chrono::milliseconds;
  EXPECT_EQ(DrawnAt({{milliseconds(0), 0.1}, {milliseconds(499), 0.5}}), "");
  EXPECT_EQ(DrawnAt({{milliseconds(500), 0.1}, {milliseconds(699), 0.5}, {milliseconds(700), 0.6}}),
            "\r[####------------------------------------] 10 %"
            "\r[########################----------------] 60 %" +
                Wipe);
}

} // namespace
} // namespace korvane
