// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/change_signal.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korvane {
namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "a futex is the count's own word");

// The futex word is the count itself.
std::uint32_t *Word(const std::atomic<std::uint32_t> &count) {
  return reinterpret_cast<std::uint32_t *>(const_cast<std::atomic<std::uint32_t> *>(&count));
}

} // namespace

void ChangeSignal::Raise() {
  Changes.fetch_add(1, std::memory_order_release);
  syscall(SYS_futex, Word(Changes), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// FUTEX_WAIT's timeout is a span the kernel times, not a deadline.
bool ChangeSignal::WaitPast(std::uint32_t seen, std::chrono::nanoseconds span) const {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
  const timespec relative{static_cast<std::time_t>(seconds.count()),
                          static_cast<long>((span - seconds).count())};
  syscall(SYS_futex, Word(Changes), FUTEX_WAIT_PRIVATE, seen, &relative, nullptr, 0);
  return Count() != seen;
}

} // namespace korvane
