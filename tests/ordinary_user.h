// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <sys/types.h>

namespace korvane::testing {

// The user and group "nobody".
inline constexpr uid_t Nobody = 65534;

// Runs the check in a process of an ordinary user ("nobody") when the tests
// run as root, whom no permission stops, else in this process; true when it
// held.
bool AsOrdinaryUser(const std::function<bool()> &check);

} // namespace korvane::testing
