// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "files/free_space.h"

namespace korvane::testing {

// The one fixed seed of the tests, the fuzzers and the benchmarks.
inline constexpr std::uint32_t FixedSeed = 4242;

// Free space that is never asked for, so no run is refused for its size.
inline std::uint64_t Unlimited(const char *) { return UnknownSpace; }

} // namespace korvane::testing
