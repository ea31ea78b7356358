// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_progress.h"

#include <cmath>
#include <string>
#include <unistd.h>

#include "cli/process_signals.h"

namespace korvane {
namespace {

// Carries on after a partial write and gives up without a word on an error, so a bar that cannot
// be shown does not fail the run.
void WriteAll(int descriptor, const std::string &text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
    if (written <= 0)
      return;
    done += static_cast<std::size_t>(written);
  }
}

} // namespace

TerminalProgress::TerminalProgress(bool showBar, int errorDescriptor, ProgressClock clock)
    : ShowBar(showBar), Descriptor(errorDescriptor), Clock(clock), Start(clock()) {}

TerminalProgress::~TerminalProgress() { Wipe(); }

bool TerminalProgress::KeepRunning(double fractionDone) {
  const auto now = Clock();
  // With calls 400, 520, 600 and 730 ms after the start, the bar is drawn at 520 and 730.
  if (ShowBar && now - Start >= ShowAfter && now - LastDrawn >= RedrawAfter) {
    LastDrawn = now;
    Draw(fractionDone);
  }
  return CaughtCancelSignal() == 0;
}

void TerminalProgress::Draw(double fractionDone) {
  // The fraction must lie between 0 and 1, or one of the two string lengths below would be
  // negative. Rounding down keeps 0.999 at 39 marks and 99 %.
  const int filled = static_cast<int>(std::floor(fractionDone * BarWidth));
  const int percent = static_cast<int>(std::floor(fractionDone * 100));
  std::string line = "\r[" + std::string(filled, '#') + std::string(BarWidth - filled, '-') + "] ";
  line += std::to_string(percent) + " %";
  WriteAll(Descriptor, line);
  Drawn = true;
}

void TerminalProgress::Wipe() {
  // The longest line, at 100 %, takes BarWidth + 8 columns, so these blanks cover it.
  if (Drawn)
    WriteAll(Descriptor, "\r" + std::string(BarWidth + 10, ' ') + "\r");
  Drawn = false;
}

} // namespace korvane
