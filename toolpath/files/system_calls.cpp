// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/system_calls.h"

namespace korvane {
namespace {

// Made on first use, from the system's table, which is made by then.
SystemCalls &InUse() {
  static SystemCalls inUse = LibraryCalls();
  return inUse;
}

} // namespace

const SystemCalls &Calls() { return InUse(); }

SystemCalls ReplaceSystemCalls(const SystemCalls &calls) {
  const SystemCalls previous = InUse();
  InUse() = calls;
  return previous;
}

} // namespace korvane
