// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cfenv>
#include <csignal>
#include <thread>
#include <utility>

namespace korvane {

// Every asynchronous signal blocked on the calling thread while it lives,
// so that a thread started meanwhile is born with them blocked. The signals
// that faults raise stay open.
class AsynchronousSignalsBlocked {
public:
  AsynchronousSignalsBlocked();
  ~AsynchronousSignalsBlocked();
  AsynchronousSignalsBlocked(const AsynchronousSignalsBlocked &) = delete;
  AsynchronousSignalsBlocked &operator=(const AsynchronousSignalsBlocked &) = delete;

private:
  sigset_t Previous;
};

// Starts a thread for a part of a run: it works in the caller's
// floating-point environment and takes no asynchronous signal, so that
// signals keep reaching the thread that handles them. Throws
// std::system_error where no thread can be started.
template <typename Work> std::thread StartWorkerThread(Work work) {
  fenv_t environment;
  std::fegetenv(&environment);
  const AsynchronousSignalsBlocked blocked;
  return std::thread([environment, work = std::move(work)]() mutable {
    std::fesetenv(&environment);
    work();
  });
}

} // namespace korvane
