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

std::string UsageText(const std::string &mistake, const std::string &hint) {
  return "korvane: " + mistake + "\n" + (hint.empty() ? "" : "  " + hint + "\n") +
         "Try 'korvane generate --help'.\n";
}

// Each way of writing the options wrong is a usage mistake (exit 2) that
// says what was wrong, with the option as it was written; the first mistake
// is the one told, and a mistake wins over --help. A long option one or
// two letters off an option is told what was likely meant.
TEST(GenerateOptions, MistakesSayWhatWasWrong) {
  const struct {
    std::vector<std::string> Options;
    std::string Mistake;
    std::string Hint = "";
  } rows[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1", "--other"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-qx"}, "unknown option '-x'"},
      {{"-radius", "5"}, "unknown option '-r'"},
      {{"--help", "--bogus"}, "unknown option '--bogus'"},
      {{"--quiet=3"}, "unexpected value after '--quiet'"},
      {{"--radius"}, "missing value after '--radius'"},
      {{"--seed", "4294967296"}, "the seed must be a whole number from 0 to 4294967295"},
      {{"--seed", "99999999999999999999999"},
       "the seed must be a whole number from 0 to 4294967295"},
      {{"--seed", "+1"}, "the seed must be a whole number from 0 to 4294967295"},
      {{"--seed="}, "the seed must be a whole number from 0 to 4294967295"},
      {{"--planes", "xy,"}, "--planes: '' is not one of xy, yz and xz"},
      {{"--planes", "XY"}, "--planes: 'XY' is not one of xy, yz and xz"},
      {{"--planes", "xy,zx,yz"}, "--planes: 'zx' is not one of xy, yz and xz"},
      {{"--radus", "5"}, "unknown option '--radus'", "did you mean '--radius'?"},
      {{"--zfactor=1"}, "unknown option '--zfactor'", "did you mean '--z-factor'?"},
      {{"--revolution", "2"}, "unknown option '--revolution'", "did you mean '--revolutions'?"},
      {{"--sede", "2"}, "unknown option '--sede'", "did you mean '--seed'?"},
      {{"--ouptut", "x"}, "unknown option '--ouptut'", "did you mean '--output'?"},
      {{"--jsn"}, "unknown option '--jsn'", "did you mean '--json'?"},
      {{"--xy"}, "unknown option '--xy'"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--", "--radius"}, "unexpected argument '--radius'"},
  };
  for (const auto &row : rows) {
    const ParsedOptions parsed = Parse(row.Options);
    EXPECT_FALSE(parsed.Request) << row.Options[0];
    EXPECT_EQ(parsed.ExitCode, 2) << row.Options[0];
    EXPECT_EQ(parsed.Answer, UsageText(row.Mistake, row.Hint)) << row.Options[0];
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

// The program's form: --decimal-point reads the feed and makes the
// default Z factor with a point even under a comma, a text given stays as
// typed; the dialects by name; the feed with the separator in force, at its
// limits; the two directions. The defaults are the window's file.
TEST(GenerateOptions, ReadsTheProgramsForm) {
  SetDecimalSeparator(',');
  const struct {
    std::vector<std::string> Options;
    bool DecimalPoint;
    std::string ZFactor;
    korvane::Dialect Dialect;
    double Feed;
    korvane::Rotation Rotation;
  } rows[] = {
      {{}, false, "0,5", Dialect::Design, 800, Rotation::CounterClockwise},
      {{"--decimal-point"}, true, "0.5", Dialect::Design, 800, Rotation::CounterClockwise},
      {{"--z-factor", "1,5", "--decimal-point"}, true, "1,5", Dialect::Design, 800,
       Rotation::CounterClockwise},
      {{"--decimal-point", "--feed", "1500.25"}, true, "0.5", Dialect::Design, 1500.25,
       Rotation::CounterClockwise},
      {{"--feed=1200,5"}, false, "0,5", Dialect::Design, 1200.5, Rotation::CounterClockwise},
      {{"--feed", "0,001"}, false, "0,5", Dialect::Design, 0.001, Rotation::CounterClockwise},
      {{"--feed", "1E6"}, false, "0,5", Dialect::Design, 1e6, Rotation::CounterClockwise},
      {{"--dialect", "linuxcnc"}, false, "0,5", Dialect::LinuxCnc, 800,
       Rotation::CounterClockwise},
      {{"--dialect=grbl"}, false, "0,5", Dialect::Grbl, 800, Rotation::CounterClockwise},
      {{"--dialect", "fanuc"}, false, "0,5", Dialect::Fanuc, 800, Rotation::CounterClockwise},
      {{"--dialect", "ascii"}, false, "0,5", Dialect::Ascii, 800, Rotation::CounterClockwise},
      {{"--direction", "cw"}, false, "0,5", Dialect::Design, 800, Rotation::Clockwise},
      {{"--direction=ccw"}, false, "0,5", Dialect::Design, 800, Rotation::CounterClockwise},
  };
  for (const auto &row : rows) {
    const ParsedOptions parsed = Parse(row.Options);
    const std::string trace = row.Options.empty() ? "none" : row.Options.back();
    ASSERT_TRUE(parsed.Request) << trace << ": " << parsed.Answer;
    EXPECT_EQ(parsed.Request->DecimalPoint, row.DecimalPoint) << trace;
    EXPECT_EQ(parsed.Request->Parameters.ZFactorText, row.ZFactor) << trace;
    EXPECT_EQ(parsed.Request->Form.Dialect, row.Dialect) << trace;
    EXPECT_EQ(parsed.Request->Form.Feed, row.Feed) << trace;
    EXPECT_EQ(parsed.Request->Rotation, row.Rotation) << trace;
  }
}

// A dialect, feed or direction that is none is a usage mistake naming its
// option; the feed's range is told with the separator it is read with.
TEST(GenerateOptions, RefusesAFormThatIsNone) {
  SetDecimalSeparator(',');
  const struct {
    std::vector<std::string> Options;
    std::string Mistake;
  } rows[] = {
      {{"--dialect", "LinuxCNC"}, "--dialect: 'LinuxCNC' is not one of linuxcnc, grbl, fanuc and ascii"},
      {{"--dialect="}, "--dialect: '' is not one of linuxcnc, grbl, fanuc and ascii"},
      {{"--feed", "0"}, "--feed: '0' is not a number from 0,001 to 1000000"},
      {{"--feed", "-800"}, "--feed: '-800' is not a number from 0,001 to 1000000"},
      {{"--feed", "1000001"}, "--feed: '1000001' is not a number from 0,001 to 1000000"},
      {{"--feed", "1200.5"}, "--feed: '1200.5' is not a number from 0,001 to 1000000"},
      {{"--feed", "1E400"}, "--feed: '1E400' is not a number from 0,001 to 1000000"},
      {{"--decimal-point", "--feed", "1200,5"},
       "--feed: '1200,5' is not a number from 0.001 to 1000000"},
      {{"--direction", "clockwise"}, "--direction: 'clockwise' is not one of ccw and cw"},
      {{"--decimal-point=1"}, "unexpected value after '--decimal-point'"},
      {{"--feed"}, "missing value after '--feed'"},
  };
  for (const auto &row : rows) {
    const ParsedOptions parsed = Parse(row.Options);
    EXPECT_FALSE(parsed.Request) << row.Mistake;
    EXPECT_EQ(parsed.ExitCode, 2) << row.Mistake;
    EXPECT_EQ(parsed.Answer, UsageText(row.Mistake, "")) << row.Mistake;
  }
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
  EXPECT_EQ(toFile.JsonAnswer, "{\"error\": \"unknown option '--bogus'\"}\n");
  EXPECT_FALSE(toFile.ProgramToStandardOutput);
  const ParsedOptions toStandardOutput = Parse({"--seed", "x", "--output", "-", "--json"});
  EXPECT_EQ(toStandardOutput.JsonAnswer,
            "{\"error\": \"the seed must be a whole number from 0 to 4294967295\"}\n");
  EXPECT_TRUE(toStandardOutput.ProgramToStandardOutput);
}

} // namespace
} // namespace korvane
