// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/process_signals.h"

#include <atomic>
#include <csignal>
#include <windows.h>

namespace korvane {
namespace {

std::atomic<int> Caught = 0;

int SignalFor(DWORD event) {
  switch (event) {
  case CTRL_C_EVENT:
    return SIGINT;
  case CTRL_BREAK_EVENT:
    return SIGBREAK;
  default:
    return SIGTERM;
  }
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI Record(DWORD event) {
  int none = 0;
  Caught.compare_exchange_strong(none, SignalFor(event));
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
    return TRUE;
  // Returning would end the process before the old file is back; the run
  // ends it through DieOf, or the system does after its grace period.
  Sleep(INFINITE);
  return TRUE;
}

} // namespace

void CatchCancelSignals() { SetConsoleCtrlHandler(Record, TRUE); }

int CaughtCancelSignal() { return Caught.load(); }

void DieOf(int) {
  constexpr UINT ControlCExit = 0xC000013A; // STATUS_CONTROL_C_EXIT
  ExitProcess(ControlCExit);
}

} // namespace korvane
