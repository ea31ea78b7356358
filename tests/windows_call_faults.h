// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/system_calls.h"

namespace korvane::testing {

// Puts a table of Win32 calls in use for the object's lifetime.
class CallsInUse {
public:
  explicit CallsInUse(const SystemCalls &calls) : Previous(ReplaceSystemCalls(calls)) {}
  ~CallsInUse() { ReplaceSystemCalls(Previous); }
  CallsInUse(const CallsInUse &) = delete;
  CallsInUse &operator=(const CallsInUse &) = delete;

private:
  SystemCalls Previous;
};

// One call of the file layer as a fault plan saw it.
struct MadeCall {
  std::string Name;
  bool Failed;
};

// Counts the calls of the file layer (only those named Only, when it is
// set) and fails the one numbered FailAt with Error, as the call itself
// fails (FALSE, 0, INVALID_HANDLE_VALUE, a null process handle); AsItFails,
// when set, first does what the system would have done before failing so.
// A failed CloseHandle or FindClose still releases its handle. The calls
// themselves go to Base.
struct FaultPlan {
  SystemCalls Base;
  int FailAt = 0;
  unsigned long Error = 0;
  std::vector<MadeCall> Made;
  std::string Only;
  std::function<void()> AsItFails;

  // The name of the call that failed, "" when none did.
  std::string FailedCall() const;
};

// A table that follows the plan.
SystemCalls CallsFollowing(FaultPlan &plan);

// The last part of the path an open handle leads to ("" when it cannot be
// told), asked of the system directly.
std::string NameOfHandle(HANDLE file);

} // namespace korvane::testing
