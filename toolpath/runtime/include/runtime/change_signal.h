// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace korvane {

// A count of changes that one thread raises and another waits on. A wait
// ends when the count has moved, or when its span has passed as the system
// itself times a span (a futex's or WaitOnAddress's timeout), not at a
// deadline on a clock reading: a clock that stands still (faked, frozen)
// cannot make it last for ever.
class ChangeSignal {
public:
  std::uint32_t Count() const { return Changes.load(std::memory_order_acquire); }
  // Moves the count on and wakes every waiter.
  void Raise();
  // Returns whether the count is no longer `seen`, after waiting at most
  // about `span` for it to move; a signal may end the wait sooner.
  bool WaitPast(std::uint32_t seen, std::chrono::nanoseconds span) const;

private:
  std::atomic<std::uint32_t> Changes{0};
};

} // namespace korvane
