// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/process_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace korvane {
namespace {

// Every signal that ends a process by default and may be caught: those a
// user or the system sends to stop it (SIGINT, SIGTERM, SIGHUP, SIGQUIT),
// timers and limits (SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU), power failure,
// and those of no fixed meaning, the real-time ones among them.
constexpr int NamedCancelSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1,
                                      SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSTKFLT};

volatile std::sig_atomic_t Caught = 0;
int Wakeup[2] = {-1, -1};

// Leaves errno as the interrupted code had it.
void Record(int signal) {
  const int error = errno;
  if (Caught == 0)
    Caught = signal;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(Wakeup[1], &byte, 1);
  errno = error;
}

void SetDisposition(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// A signal the starter chose to ignore (nohup for SIGHUP, a shell for the
// SIGINT of a background job) stays ignored.
bool Ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

void IgnoreWriteSignals() {
  SetDisposition(SIGPIPE, SIG_IGN, 0);
  SetDisposition(SIGXFSZ, SIG_IGN, 0);
}

void CatchCancelSignals() {
  if (Wakeup[0] < 0 && ::pipe2(Wakeup, O_CLOEXEC | O_NONBLOCK) != 0)
    Wakeup[0] = Wakeup[1] = -1;
  const auto catchUnlessIgnored = [](int signal) {
    if (!Ignored(signal))
      SetDisposition(signal, Record, 0);
  };
  for (const int signal : NamedCancelSignals)
    catchUnlessIgnored(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    catchUnlessIgnored(signal);
}

int CaughtCancelSignal() { return Caught; }

int CancelSignalDescriptor() { return Wakeup[0]; }

void DieOf(int signal) {
  SetDisposition(signal, SIG_DFL, 0);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  std::_Exit(128 + signal);
}

} // namespace korvane
