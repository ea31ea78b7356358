// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <thread>

namespace korvane::testing {

// Whether `holds` comes true, looked at every few milliseconds for up to two
// minutes: only a hang outlasts that, however busy the machine is.
template <typename Condition> bool Soon(Condition holds) {
  const auto latest = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > latest)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

} // namespace korvane::testing
