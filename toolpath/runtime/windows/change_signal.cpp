// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/change_signal.h"

#include <windows.h>

namespace korvane {

void ChangeSignal::Raise() {
  Changes.fetch_add(1, std::memory_order_release);
  WakeByAddressAll(const_cast<std::atomic<std::uint32_t> *>(&Changes));
}

// WaitOnAddress's timeout is a span the system times, not a deadline; the
// span is rounded up to whole milliseconds.
bool ChangeSignal::WaitPast(std::uint32_t seen, std::chrono::nanoseconds span) const {
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(span);
  WaitOnAddress(const_cast<std::atomic<std::uint32_t> *>(&Changes), &seen, sizeof seen,
                static_cast<DWORD>(milliseconds.count()));
  return Count() != seen;
}

} // namespace korvane
