// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/random_source.h"

#include <array>
#include <gtest/gtest.h>

namespace korvane {
namespace {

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

TEST(MillisecondsSinceMidnightUtc, IsWithinOneDay) {
  EXPECT_LT(MillisecondsSinceMidnightUtc(), 86400000u);
}

} // namespace
} // namespace korvane
