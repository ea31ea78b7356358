// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "runtime/random_source.h"

namespace korvane::testing {

// Hands out scripted draws in order and records the bounds asked for.
class ScriptedRandom : public RandomSource {
public:
  explicit ScriptedRandom(std::vector<std::uint32_t> draws) : Draws(std::move(draws)) {}

  std::uint32_t RandomBelow(std::uint32_t bound) override {
    Bounds.push_back(bound);
    if (Next == Draws.size()) {
      ADD_FAILURE() << "more draws than scripted";
      return bound == 0 ? 0 : bound - 1;
    }
    const std::uint32_t draw = Draws[Next++];
    EXPECT_TRUE(draw < bound || bound == 0) << draw << " is not below " << bound;
    return draw;
  }

  std::vector<std::uint32_t> Bounds;

private:
  std::vector<std::uint32_t> Draws;
  std::size_t Next = 0;
};

} // namespace korvane::testing
