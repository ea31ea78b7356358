// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/generate_options.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "runtime/decimal_separator.h"

namespace korvane {
namespace {

ParsedOptions Parse(std::vector<std::string> options) {
  options.insert(options.begin(), "korvane");
  return ParseGenerateOptions(options);
}

std::string UsageText(const std::string &mistake) {
  return "korvane: " + mistake + "\nTry 'korvane generate --help' for the options.\n";
}

// Each way of writing the options wrong is a usage mistake (exit 2) that
// says what was wrong, with the option as it was written; the first mistake
// is the one told, and a mistake wins over --help.
TEST(GenerateOptions, MistakesSayWhatWasWrong) {
  const struct {
    std::vector<std::string> Options;
    std::string Mistake;
  } rows[] = {
      {{"--bogus"}, "Unknown option '--bogus'."},
      {{"--bogus=1", "--other"}, "Unknown option '--bogus'."},
      {{"-x"}, "Unknown option '-x'."},
      {{"-qx"}, "Unknown option '-x'."},
      {{"-radius", "5"}, "Unknown option '-r'."},
      {{"--help", "--bogus"}, "Unknown option '--bogus'."},
      {{"--quiet=3"}, "Unexpected value after '--quiet'."},
      {{"--radius"}, "Missing value after '--radius'."},
      {{"--seed", "4294967296"}, "the seed must be a whole number from 0 to 4294967295"},
      {{"--seed", "99999999999999999999999"},
       "the seed must be a whole number from 0 to 4294967295"},
      {{"--seed", "+1"}, "the seed must be a whole number from 0 to 4294967295"},
      {{"--seed="}, "the seed must be a whole number from 0 to 4294967295"},
      {{"--planes", "xy,"}, "planes must be a comma-separated list of xy, yz and xz"},
      {{"--planes", "XY"}, "planes must be a comma-separated list of xy, yz and xz"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--", "--radius"}, "unexpected argument '--radius'"},
  };
  for (const auto &row : rows) {
    const ParsedOptions parsed = Parse(row.Options);
    EXPECT_FALSE(parsed.Request) << row.Options[0];
    EXPECT_EQ(parsed.ExitCode, 2) << row.Options[0];
    EXPECT_EQ(parsed.Answer, UsageText(row.Mistake)) << row.Options[0];
    EXPECT_EQ(parsed.JsonAnswer, "") << row.Options[0];
  }
}

// What is read into the request: values after the option or after "=", the
// last of a repeated option, a value that looks like an option, seeds with
// leading zeros and at the limit, the planes in any order or none.
TEST(GenerateOptions, ReadsEveryFormOfAValue) {
  SetDecimalSeparator(',');
  const auto request = [](std::vector<std::string> options) {
    const ParsedOptions parsed = Parse(std::move(options));
    EXPECT_EQ(parsed.Answer, "");
    return parsed.Request.value_or(GenerateRequest{});
  };
  EXPECT_EQ(request({"--radius=5"}).Parameters.RadiusText, "5");
  EXPECT_EQ(request({"--radius=a=b"}).Parameters.RadiusText, "a=b");
  EXPECT_EQ(request({"--radius", "1", "--radius", "2"}).Parameters.RadiusText, "2");
  const GenerateRequest taken = request({"--radius", "--json"});
  EXPECT_EQ(taken.Parameters.RadiusText, "--json");
  EXPECT_FALSE(taken.Json);
  EXPECT_EQ(request({"--z-factor", ""}).Parameters.ZFactorText, "");
  EXPECT_EQ(request({"--seed", "00000000000000000001"}).Seed, 1u);
  EXPECT_EQ(request({"--seed", "4294967295"}).Seed, 4294967295u);
  EXPECT_EQ(request({"--planes", "xz,xy"}).Parameters.PlaneEnabled,
            (PlaneFlags{true, false, true}));
  EXPECT_EQ(request({"--planes="}).Parameters.PlaneEnabled, (PlaneFlags{false, false, false}));
  EXPECT_EQ(request({"--output=-"}).Output, "-");
  const GenerateRequest flags = request({"-q", "--json"});
  EXPECT_TRUE(flags.Quiet);
  EXPECT_TRUE(flags.Json);

  const GenerateRequest defaults = request({});
  EXPECT_EQ(defaults.Parameters.RadiusText, "30");
  EXPECT_EQ(defaults.Parameters.MaxDeviationText, "2");
  EXPECT_EQ(defaults.Parameters.MaxAngleStepText, "2");
  EXPECT_EQ(defaults.Parameters.RevolutionsText, "1");
  EXPECT_EQ(defaults.Parameters.ZFactorText, "0,5");
  EXPECT_EQ(defaults.Parameters.PlaneEnabled, (PlaneFlags{true, true, true}));
  EXPECT_EQ(defaults.Output, "quelm.tap");
  EXPECT_FALSE(defaults.Seed);
  EXPECT_FALSE(defaults.Quiet || defaults.Json);
  SetDecimalSeparator('.');
  EXPECT_EQ(request({}).Parameters.ZFactorText, "0.5");
}

// One-letter options alone or together, and the answers.
TEST(GenerateOptions, AnswersHelpAndVersion) {
  for (const std::vector<std::string> &options :
       {std::vector<std::string>{"-h"}, {"--help"}, {"-qh"}, {"--help", "extra"}}) {
    const ParsedOptions parsed = Parse(options);
    EXPECT_FALSE(parsed.Request);
    EXPECT_EQ(parsed.ExitCode, 0);
    EXPECT_EQ(parsed.Answer.rfind("Usage: korvane generate [options]\n", 0), 0u) << options[0];
  }
  for (const std::vector<std::string> &options :
       {std::vector<std::string>{"-v"}, {"--version"}, {"-qv"}}) {
    const ParsedOptions parsed = Parse(options);
    EXPECT_EQ(parsed.ExitCode, 0);
    EXPECT_EQ(parsed.Answer, "korvane " KORVANE_VERSION "\n") << options[0];
  }
}

// Under --json a usage mistake is told as JSON too, on the stream the
// outcome would have taken.
TEST(GenerateOptions, MistakesUnderJsonComeAsJson) {
  const ParsedOptions toFile = Parse({"--json", "--bogus"});
  EXPECT_EQ(toFile.JsonAnswer, "{\"error\": \"Unknown option '--bogus'.\"}\n");
  EXPECT_FALSE(toFile.ProgramToStandardOutput);
  const ParsedOptions toStandardOutput = Parse({"--seed", "x", "--output", "-", "--json"});
  EXPECT_EQ(toStandardOutput.JsonAnswer,
            "{\"error\": \"the seed must be a whole number from 0 to 4294967295\"}\n");
  EXPECT_TRUE(toStandardOutput.ProgramToStandardOutput);
}

} // namespace
} // namespace korvane
