// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ctime>

namespace korvane {

// A source of uniformly distributed random integers.
class RandomSource {
public:
  virtual ~RandomSource() = default;
  // Returns an integer in 0 ... bound-1, or 0 when bound is 0; every call
  // advances the source, also for bound 0.
  virtual std::uint32_t RandomBelow(std::uint32_t bound) = 0;
};

// xoshiro256** (Blackman and Vigna), its state filled from the seed by
// splitmix64; bounded draws by Lemire's multiply-and-reject method, so they
// are unbiased. The same seed gives the same sequence on every compiler and
// library.
class PortableRandom : public RandomSource {
public:
  explicit PortableRandom(std::uint64_t seed);
  std::uint32_t RandomBelow(std::uint32_t bound) override;

private:
  std::uint64_t Next();
  std::uint64_t State[4];
};

// Where a run reads the time of day: the system's real-time clock, or a
// stand-in that tests set.
using RealTimeClock = timespec (*)();

// The system's real-time clock (seconds and nanoseconds since 1970, UTC).
timespec RealTimeNow();

// The number of milliseconds since midnight, in Coordinated Universal Time,
// by the clock.
std::uint32_t MillisecondsSinceMidnightUtc(RealTimeClock clock = RealTimeNow);

} // namespace korvane
