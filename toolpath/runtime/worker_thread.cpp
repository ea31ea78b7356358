// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/worker_thread.h"

#include <cfenv>
#include <csignal>
#include <pthread.h>
#include <utility>

namespace korvane {

std::thread StartWorkerThread(std::function<void()> work) {
  fenv_t environment;
  std::fegetenv(&environment);
  // A thread is born with its starter's signal mask: every asynchronous
  // signal is blocked while it starts, the signals that faults raise stay
  // open.
  sigset_t blocked;
  sigset_t previous;
  sigfillset(&blocked);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS})
    sigdelset(&blocked, fault);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    std::thread thread([environment, work = std::move(work)] {
      std::fesetenv(&environment);
      work();
    });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

} // namespace korvane
