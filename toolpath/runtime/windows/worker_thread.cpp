// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/worker_thread.h"

#include <cfenv>
#include <utility>

namespace korvane {

// Windows sends no asynchronous signal to a thread (a console's Ctrl-C is
// handled on a thread of its own), so only the floating-point environment,
// with the x87 unit's 64-bit precision, is carried over.
std::thread StartWorkerThread(std::function<void()> work) {
  fenv_t environment;
  std::fegetenv(&environment);
  return std::thread([environment, work = std::move(work)] {
    std::fesetenv(&environment);
    work();
  });
}

} // namespace korvane
