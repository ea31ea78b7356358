// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/random_source.h"

#include <array>
#include <chrono>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// The first draws of a few seeds, as every build must give them: a seeded run
// repeats only while these stay. The last two rows take the reject branch
// and the bound that leaves one choice.
TEST(PortableRandom, GivesThePinnedDraws) {
  struct Row {
    std::uint64_t Seed;
    std::uint32_t Bound;
    std::array<std::uint32_t, 6> Draws;
  };
  const Row rows[] = {
      {0, 36000, {21645, 26919, 3708, 14997, 26387, 35990}},
      {1, 36000, {25305, 18735, 20667, 14087, 25098, 5168}},
      {4242, 20000, {15677, 1256, 8066, 17509, 10213, 4351}},
      {86399999, 36000, {32377, 4697, 13828, 11266, 5155, 10895}},
      {7, 3000000001u, {836253688, 2943293175u, 2618321816u, 313307367, 1624102795, 2195574621u}},
      {1, 1, {0, 0, 0, 0, 0, 0}},
  };
  for (const Row &row : rows) {
    PortableRandom random(row.Seed);
    std::array<std::uint32_t, 6> draws{};
    for (std::uint32_t &draw : draws)
      draw = random.RandomBelow(row.Bound);
    EXPECT_EQ(draws, row.Draws) << "seed " << row.Seed << ", bound " << row.Bound;
  }
}

TEST(PortableRandom, SameSeedSameSequence) {
  PortableRandom first(12345);
  PortableRandom second(12345);
  PortableRandom other(12346);
  int differences = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t a = first.RandomBelow(36000);
    EXPECT_EQ(a, second.RandomBelow(36000));
    differences += a != other.RandomBelow(36000);
  }
  EXPECT_GT(differences, 900);
}

TEST(PortableRandom, ZeroBoundGivesZeroAndAdvances) {
  PortableRandom skipping(99);
  PortableRandom plain(99);
  EXPECT_EQ(skipping.RandomBelow(0), 0u);
  plain.RandomBelow(1000);
  EXPECT_EQ(skipping.RandomBelow(1000000), plain.RandomBelow(1000000));
}

TEST(PortableRandom, StaysBelowTheBound) {
  PortableRandom random(5);
  for (const std::uint32_t bound : {1u, 2u, 3u, 36000u, 20000u, 2147483647u}) {
    for (int i = 0; i < 10000; ++i)
      ASSERT_LT(random.RandomBelow(bound), bound);
  }
}

// A chi-square test over ten buckets of a bound that is no power of two;
// 27.9 is the 0.1% critical value for nine degrees of freedom.
TEST(PortableRandom, IsUniform) {
  PortableRandom random(2026);
  std::array<int, 10> counts{};
  constexpr int Draws = 100000;
  for (int i = 0; i < Draws; ++i)
    ++counts[random.RandomBelow(36000) / 3600];
  double chiSquare = 0;
  for (const int count : counts) {
    const double expected = Draws / 10.0;
    chiSquare += (count - expected) * (count - expected) / expected;
  }
  EXPECT_LT(chiSquare, 27.9);
}

std::int64_t SystemClockMillisecondsOfDay() {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
  return sinceEpoch.count() % 86'400'000;
}

// The seed follows the wall clock's time of day in UTC, not the local time
// or some other count; the window of a midnight wrap is read again.
TEST(MillisecondsSinceMidnightUtc, IsTheTimeOfDayInUtc) {
  std::int64_t before;
  std::uint32_t seed;
  std::int64_t after;
  do {
    before = SystemClockMillisecondsOfDay();
    seed = MillisecondsSinceMidnightUtc();
    after = SystemClockMillisecondsOfDay();
  } while (after < before);
  EXPECT_GE(static_cast<std::int64_t>(seed), before);
  EXPECT_LE(static_cast<std::int64_t>(seed), after);
}

} // namespace
} // namespace korvane
