// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/system_calls.h"

namespace korvane::testing {

// Puts a table of system calls in use for the object's lifetime.
class CallsInUse {
public:
  explicit CallsInUse(const SystemCalls &calls) : Previous(ReplaceSystemCalls(calls)) {}
  ~CallsInUse() { ReplaceSystemCalls(Previous); }
  CallsInUse(const CallsInUse &) = delete;
  CallsInUse &operator=(const CallsInUse &) = delete;

private:
  SystemCalls Previous;
};

// The C library's calls, but for unnamed files (O_TMPFILE), which fail as
// on a file system without them.
SystemCalls WithoutUnnamedFiles();

// One call of the file layer as a fault plan saw it.
struct MadeCall {
  std::string Name;
  bool Failed;
};

// Counts the calls of the file layer (only those named Only, when it is
// set) and fails the one numbered FailAt with Error, or, when Ends, ends
// the process there (_exit(EndStatus), as a kill: nothing unwinds); the
// calls themselves go to Base. Act, when set, is done just before the call
// numbered ActAt (what another program does at that moment).
struct FaultPlan {
  SystemCalls Base;
  int FailAt = 0;
  int Error = 0;
  std::vector<MadeCall> Made;
  std::string Only;
  bool Ends = false;
  int ActAt = 0;
  std::function<void()> Act = nullptr;

  static constexpr int EndStatus = 77;

  // The name of the call that failed, "" when none did.
  std::string FailedCall() const;
};

// A table that follows the plan.
SystemCalls CallsFollowing(FaultPlan &plan);

} // namespace korvane::testing
