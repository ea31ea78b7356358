// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/random_source.h"

#include <ctime>

namespace korvane {
namespace {

std::uint64_t SplitMix64(std::uint64_t &state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

PortableRandom::PortableRandom(std::uint64_t seed) {
  for (std::uint64_t &word : State)
    word = SplitMix64(seed);
}

std::uint64_t PortableRandom::Next() {
  const std::uint64_t result = RotateLeft(State[1] * 5, 7) * 9;
  const std::uint64_t shifted = State[1] << 17;
  State[2] ^= State[0];
  State[3] ^= State[1];
  State[1] ^= State[2];
  State[0] ^= State[3];
  State[2] ^= shifted;
  State[3] = RotateLeft(State[3], 45);
  return result;
}

std::uint32_t PortableRandom::RandomBelow(std::uint32_t bound) {
  std::uint64_t product = (Next() >> 32) * bound;
  auto low = static_cast<std::uint32_t>(product);
  if (low < bound) {
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      product = (Next() >> 32) * bound;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

timespec RealTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

std::uint32_t MillisecondsSinceMidnightUtc(RealTimeClock clock) {
  const timespec now = clock();
  constexpr std::int64_t MillisecondsPerDay = 86'400'000;
  const std::int64_t milliseconds =
      static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
  return static_cast<std::uint32_t>(milliseconds % MillisecondsPerDay);
}

} // namespace korvane
