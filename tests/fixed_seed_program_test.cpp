// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program a run writes for seed 1, byte for byte, under a comma and
// a point locale: any change in the random draws, the arithmetic, the number
// text or the file's layout changes its hash; and points whose Z shows
// whether the Z factor's product is rounded before it is written.
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "command/generate_command.h"
#include "runtime/decimal_separator.h"
#include "tests/fixed_surroundings.h"
#include "tests/locale_guard.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"

namespace korvane {
namespace {

// FNV-1a, 64 bits.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

constexpr std::uint32_t SeedOne = 1;

struct Row {
  const char *Locale;
  GenerationParameters Parameters;
  std::size_t Size;
  std::uint64_t Hash;
};

// The programs of the released build for seed 1: the defaults under
// Hungarian settings, and radius 12.5 on the Y-Z and X-Z planes under C.
const Row Rows[] = {
    {"hu_HU.UTF-8", {"30", "2", "2", "1", "0,5", {true, true, true}}, 27552, 0xB932BBC81A90BEA4ULL},
    {"C.UTF-8", {"12.5", "2", "2", "1", "0.5", {false, true, true}}, 17627, 0x127F034C4A6DCEAEULL},
};

TEST(FixedSeedProgram, HasTheReleasedBytes) {
  for (const Row &row : Rows) {
    SCOPED_TRACE(row.Locale);
    testing::LocaleGuard locale;
    if (!locale.UseProcessLocale(row.Locale))
      GTEST_SKIP() << row.Locale << " is not installed";
    ReadDecimalSeparator();
    testing::ScratchDirectory scratch;
    testing::RecordingMessages messages;
    Generate(row.Parameters, nullptr, messages, {SeedOne, testing::Unlimited});
    EXPECT_TRUE(messages.Information.empty());
    const std::string program = testing::ReadFile(scratch.Path() / "quelm.tap");
    EXPECT_EQ(program.size(), row.Size);
    EXPECT_EQ(Fnv1a(program), row.Hash);
  }
}

// The line numbered `number` (from 1) of a program, without its line break.
std::string LineOf(const std::string &program, int number) {
  std::size_t start = 0;
  for (int line = 1; line < number; ++line)
    start = program.find("\r\n", start) + 2;
  return program.substr(start, program.find("\r\n", start) - start);
}

// Points whose Z, the Z factor times a coordinate, lies so near a half of a
// thousandth that the product rounded to a double (53-bit mantissa) would
// round the other way: the product kept with its 64-bit mantissa gives these
// digits (the double would give 5.585, 1.095 and 13.031).
TEST(FixedSeedProgram, ZIsTheUnroundedProduct) {
  const struct {
    std::uint32_t Seed;
    const char *ZFactor;
    int Line;
    const char *Z;
  } rows[] = {{885, "3", 268, "Z5.584"}, {570, "7", 367, "Z1.096"}, {885, "7", 268, "Z13.030"}};
  SetDecimalSeparator('.');
  for (const auto &row : rows) {
    testing::ScratchDirectory scratch;
    testing::RecordingMessages messages;
    Generate({"30", "2", "2", "1", row.ZFactor, {true, true, true}}, nullptr, messages,
             {row.Seed, testing::Unlimited});
    const std::string line = LineOf(testing::ReadFile(scratch.Path() / "quelm.tap"), row.Line);
    EXPECT_EQ(line.substr(line.rfind(' ') + 1), row.Z) << row.Seed << " " << row.ZFactor;
  }
}

} // namespace
} // namespace korvane
