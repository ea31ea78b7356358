// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/generate_command.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "runtime/floating_point_error.h"
#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/lock_holder.h"
#include "tests/recording_messages.h"
#include "tests/recording_sink.h"
#include "tests/scratch_directory.h"

namespace korvane {
namespace {

using testing::ReadFile;
using testing::RecordingMessages;
using testing::RecordingSink;
using testing::ScratchDirectory;
using testing::WriteFile;

// Views that record what the command asks of them; Prepare fails as the real
// views do when the scale has no divisor.
class RecordingViews : public ViewSink {
public:
  void Clear() override { Calls.push_back("clear"); }
  void Prepare(double radius, double maxDeviation, double zFactor) override {
    Calls.push_back("prepare");
    Divide(110, static_cast<long double>(radius) + maxDeviation);
    Z = zFactor;
  }
  void BeginPass(Plane plane, bool enabled) override { Path.BeginPass(plane, enabled); }
  void AddPoint(const PathPoint &point) override { Path.AddPoint(point); }
  void EndPass(Plane plane, bool enabled) override { Path.EndPass(plane, enabled); }

  std::vector<std::string> Calls;
  RecordingSink Path;
  double Z = 0;
};

using testing::FixedSeed;
constexpr std::uint32_t OtherSeed = 654321;

GenerationParameters Defaults() { return {"30", "2", "2", "1", "0,5", {true, true, true}}; }

constexpr const char *Previous = "previous run\r\n";

class GenerateTest : public ::testing::Test {
protected:
  void SetUp() override { SetDecimalSeparator(','); }

  std::optional<RunOutcome> Press(const GenerationParameters &parameters,
                                  std::optional<std::uint32_t> seed = FixedSeed) {
    return Generate(parameters, &Views, Messages, {seed});
  }

  // The error text of a press, or "" when it completes.
  std::string ErrorOf(const GenerationParameters &parameters) {
    return testing::ErrorTextOf([&] { Press(parameters); });
  }

  static std::string File() { return ReadFile(ProgramFile::FileName); }

  ScratchDirectory Scratch;
  RecordingViews Views;
  RecordingMessages Messages;
};

TEST_F(GenerateTest, WritesACompleteFileAndDrawsEveryPoint) {
  Press(Defaults());
  const std::string file = File();
  EXPECT_EQ(file.rfind("(R\xE1"
                       "diusz:30)\r\n",
                       0),
            0u);
  EXPECT_EQ(file.substr(file.size() - 5), "M30\r\n");
  const auto lines = std::count(file.begin(), file.end(), '\n');
  EXPECT_EQ(static_cast<std::size_t>(lines), 6 + 3 * 2 + Views.Path.Points.size() + 1);
  EXPECT_GT(Views.Path.Points.size(), 3 * 180u);
  const std::vector<std::string> calls{"clear", "prepare"};
  EXPECT_EQ(Views.Calls, calls);
  EXPECT_EQ(Views.Z, 0.5);
  EXPECT_TRUE(Messages.Information.empty());
}

TEST_F(GenerateTest, RunsWithoutViews) {
  Generate(Defaults(), nullptr, Messages, {FixedSeed});
  EXPECT_EQ(File().substr(File().size() - 5), "M30\r\n");
}

TEST_F(GenerateTest, MissingDataTouchesNothing) {
  const std::vector<GenerationParameters> incomplete = [] {
    std::vector<GenerationParameters> rows(6, Defaults());
    rows[0].RadiusText.clear();
    rows[1].MaxDeviationText.clear();
    rows[2].MaxAngleStepText.clear();
    rows[3].RevolutionsText.clear();
    rows[4].ZFactorText.clear();
    rows[5].PlaneEnabled = {false, false, false};
    return rows;
  }();
  WriteFile(ProgramFile::FileName, Previous);
  for (const GenerationParameters &parameters : incomplete) {
    Messages.Information.clear();
    Press(parameters);
    ASSERT_EQ(Messages.Information.size(), 1u);
    EXPECT_EQ(Messages.Information[0], "Hiányzó adatok!");
  }
  EXPECT_TRUE(Views.Calls.empty());
  EXPECT_EQ(File(), Previous);
}

TEST_F(GenerateTest, SinglePlaneRunsThatPlaneOnly) {
  GenerationParameters parameters = Defaults();
  parameters.PlaneEnabled = {false, true, false};
  Press(parameters);
  for (const PathPoint &point : Views.Path.Points)
    EXPECT_EQ(point.Plane, PlaneYZ);
  const std::string file = File();
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'),
            static_cast<long>(9 + Views.Path.Points.size()));
}

// The outcome tells what the run did: the points of each pass as drawn (0 for
// a plane not ticked), the file and its length, and the seed, also the one
// drawn from the clock, with which the same file comes again.
TEST_F(GenerateTest, OutcomeTellsTheSeedThePointsAndTheFile) {
  GenerationParameters parameters = Defaults();
  parameters.PlaneEnabled = {true, false, true};
  const std::optional<RunOutcome> outcome = Press(parameters, std::nullopt);
  ASSERT_TRUE(outcome);
  std::array<std::size_t, PlaneCount> drawn{};
  for (const PathPoint &point : Views.Path.Points)
    ++drawn[point.Plane];
  EXPECT_EQ(outcome->Points, drawn);
  EXPECT_EQ(outcome->Points[PlaneYZ], 0u);
  EXPECT_GT(outcome->Points[PlaneXY], 180u);
  EXPECT_EQ(outcome->FileName, ProgramFile::FileName);
  const std::string file = File();
  EXPECT_EQ(outcome->Bytes, file.size());
  EXPECT_LT(outcome->Seed, 86400000u);

  const std::optional<RunOutcome> again = Press(parameters, outcome->Seed);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Seed, outcome->Seed);
  EXPECT_EQ(File(), file);
  EXPECT_EQ(Press({"", "2", "2", "1", "0,5", {true, true, true}}), std::nullopt);
}

// Clocks stopped at known times of 1 March 2024 (19 783 days after 1970),
// UTC: 13:45:12.345678901, the last nanosecond of the day, and one
// millisecond past midnight.
timespec AfternoonClock() { return {1'709'300'712, 345'678'901}; }
timespec LastNanosecondClock() { return {1'709'337'599, 999'999'999}; }
timespec JustPastMidnightClock() { return {1'709'337'600, 1'000'000}; }

// A run without a seed reads the clock it is given and draws its path with
// the milliseconds since midnight UTC: it tells them as its seed and writes
// what a run with them as its seed writes.
TEST_F(GenerateTest, RunWithoutASeedIsSeededFromTheClock) {
  struct ClockRow {
    RealTimeClock Clock;
    std::uint32_t Seed;
  };
  const ClockRow rows[] = {
      {AfternoonClock, 49'512'345}, {LastNanosecondClock, 86'399'999}, {JustPastMidnightClock, 1}};
  std::vector<std::string> files;
  for (const ClockRow &row : rows) {
    RunSurroundings surroundings;
    surroundings.Clock = row.Clock;
    const std::optional<RunOutcome> outcome = Generate(Defaults(), nullptr, Messages, surroundings);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->Seed, row.Seed);
    files.push_back(File());
    Press(Defaults(), row.Seed);
    EXPECT_TRUE(File() == files.back()) << row.Seed;
  }
  EXPECT_NE(files[0], files[1]);
  EXPECT_NE(files[1], files[2]);
}

TEST_F(GenerateTest, ParseAndPrepareFailuresLeaveTheFileUntouched) {
  const auto with = [](int field, const char *text) {
    GenerationParameters parameters = Defaults();
    std::string *texts[] = {&parameters.RadiusText, &parameters.MaxDeviationText,
                            &parameters.MaxAngleStepText, &parameters.RevolutionsText,
                            &parameters.ZFactorText};
    *texts[field] = text;
    return parameters;
  };
  GenerationParameters bothWrong = with(4, "x");
  bothWrong.MaxAngleStepText = "1.5";
  GenerationParameters cancelling = with(0, "-2");
  const struct {
    GenerationParameters Parameters;
    std::string Error;
    std::vector<std::string> ViewCalls;
  } rows[] = {
      {with(0, "   "), "'   ' is not a valid floating point value", {"clear"}},
      {with(4, "0.5"), "'0.5' is not a valid floating point value", {"clear"}},
      {bothWrong, "'1.5' is not a valid floating point value", {"clear"}},
      {with(3, "1E400"), "Floating point overflow", {"clear"}},
      {cancelling, "Floating point division by zero", {"clear", "prepare"}},
      {with(2, "0"),
       "A Max.szög növekmény értéke 0,0002 és "
       "214748,3647 között legyen.",
       {"clear", "prepare"}},
      {with(2, "1E300"), "Invalid floating point operation", {"clear", "prepare"}},
  };
  WriteFile(ProgramFile::FileName, Previous);
  for (const auto &row : rows) {
    Views.Calls.clear();
    EXPECT_EQ(ErrorOf(row.Parameters), row.Error);
    EXPECT_EQ(Views.Calls, row.ViewCalls) << row.Error;
    EXPECT_EQ(File(), Previous) << row.Error;
  }
}

TEST_F(GenerateTest, PointSeparatorRefusesTheDefaultZFactor) {
  SetDecimalSeparator('.');
  EXPECT_EQ(ErrorOf(Defaults()), "'0,5' is not a valid floating point value");
  GenerationParameters parameters = Defaults();
  parameters.ZFactorText = "0.5";
  EXPECT_EQ(ErrorOf(parameters), "");
  EXPECT_NE(File().find("(Z szorz\xF3:0.5)\r\n"), std::string::npos);
}

TEST_F(GenerateTest, SameSeedSameFileAnotherSeedAnotherFile) {
  Press(Defaults());
  const std::string first = File();
  Press(Defaults());
  EXPECT_EQ(File(), first);
  Press(Defaults(), OtherSeed);
  EXPECT_NE(File(), first);
}

TEST_F(GenerateTest, ShorterRunOverwritesTheWholeFile) {
  Press(Defaults());
  GenerationParameters parameters = Defaults();
  parameters.RevolutionsText = "0";
  Press(parameters);
  const std::string file = File();
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 13);
}

// Each file error gives its text and leaves an old file as it was.
TEST_F(GenerateTest, FileErrorsGiveTheirTextAndKeepTheOldFile) {
  namespace fs = std::filesystem;
  const auto oldFile = [] { WriteFile(ProgramFile::FileName, Previous); };
  const struct {
    const char *Name;
    std::function<void()> Arrange;
    bool LockedByAnother;
    const char *Error;
  } rows[] = {
      {"read-only file",
       [&] {
         oldFile();
         fs::permissions(ProgramFile::FileName,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       false, "File access denied"},
      {"directory in the way", [] { fs::create_directory(ProgramFile::FileName); }, false,
       "File access denied"},
      {"full disk", [] { fs::create_symlink("/dev/full", ProgramFile::FileName); }, false,
       "I/O error 112"},
      {"file locked by another program", oldFile, true, "I/O error 32"},
  };
  for (const auto &row : rows) {
    // A full disk is Linux's /dev/full; the Windows file tests make one
    // through their table of system calls.
    if (std::string_view(row.Name) == "full disk" && !fs::exists("/dev/full"))
      continue;
    const ScratchDirectory scratch;
    row.Arrange();
    std::optional<testing::LockHolder> holder;
    if (row.LockedByAnother) {
      holder.emplace(ProgramFile::FileName, testing::LockKind::PosixWrite);
      ASSERT_TRUE(holder->Holding());
    }
    EXPECT_EQ(ErrorOf(Defaults()), row.Error) << row.Name;
    if (fs::is_regular_file(fs::symlink_status(ProgramFile::FileName))) {
      EXPECT_EQ(File(), Previous) << row.Name;
    }
  }
}

// Views that run out of memory at the hundredth point.
class StarvedViews : public RecordingViews {
public:
  void AddPoint(const PathPoint &point) override {
    if (++Points == 100)
      throw std::bad_alloc();
    RecordingViews::AddPoint(point);
  }
  int Points = 0;
};

TEST_F(GenerateTest, FailedAllocationIsAnErrorWithAReadableText) {
  WriteFile(ProgramFile::FileName, Previous);
  StarvedViews starved;
  try {
    Generate(Defaults(), &starved, Messages, {FixedSeed});
    ADD_FAILURE() << "the run ended without an error";
  } catch (const UserError &error) {
    EXPECT_EQ(error.Kind(), ErrorKind::OutOfMemory);
    EXPECT_STREQ(error.what(), "Out of memory");
  }
  EXPECT_EQ(File(), Previous);
}

} // namespace
} // namespace korvane
