// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/file_space.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "command/generate_command.h"
#include "generation/program_file.h"
#include "generation/size_message.h"
#include "numbers/parse_number.h"
#include "runtime/decimal_separator.h"
#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/small_disk.h"

namespace korvane {
namespace {

using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

using testing::FixedSeed;
using testing::Unlimited;

GenerationParameters Parameters(const char *revolutions, const char *angleStep,
                                PlaneFlags enabled = {true, true, true}) {
  return {"30", "2", angleStep, revolutions, "0,5", enabled};
}

class FileSpaceTest : public ::testing::Test {
protected:
  void SetUp() override { SetDecimalSeparator(','); }

  // The error of a run with this much space, or "" when it completes.
  std::string RunWith(const GenerationParameters &parameters, FreeSpaceProbe space) {
    return testing::ErrorTextOf([&] {
      Generate(parameters, nullptr, Messages, {FixedSeed, space});
    });
  }

  ScratchDirectory Scratch;
  testing::RecordingMessages Messages;
};

Extended LowerBound(const GenerationParameters &parameters) {
  const ToolpathNumbers numbers{30, 2, ParseNumber(parameters.MaxAngleStepText),
                                ParseNumber(parameters.RevolutionsText), 0.5};
  return SmallestFileLength(numbers, CheckStepBounds(numbers, parameters.PlaneEnabled),
                            parameters.PlaneEnabled);
}

// The bound holds for every real file and is not far below it.
TEST_F(FileSpaceTest, LowerBoundNeverExceedsTheRealFile) {
  const GenerationParameters rows[] = {
      Parameters("1", "2"),         Parameters("3", "2", {false, true, false}),
      Parameters("0", "2"),         Parameters("-1", "2"),
      Parameters("0,01", "2"),      Parameters("1", "360"),
      Parameters("0,01", "0,0003"), Parameters("5", "45", {true, false, true}),
      Parameters("1", "200000"),
  };
  for (const GenerationParameters &row : rows) {
    const std::string name = row.RevolutionsText + " / " + row.MaxAngleStepText;
    ASSERT_EQ(RunWith(row, Unlimited), "") << name;
    const auto length = static_cast<Extended>(ReadFile(ProgramFile::FileName).size());
    const Extended bound = LowerBound(row);
    EXPECT_LE(bound, length) << name;
    EXPECT_GT(bound * 4, length - 200) << name;
  }
}

// A step is drawn below its bound: the largest is one ten-thousandth short
// of the typed step, so a turn at step 2 takes at least 180 points, not 179.
TEST_F(FileSpaceTest, LowerBoundCountsStepsOfTheLargestDraw) {
  const struct {
    double Revolutions;
    double AngleStep;
    Extended Points;
  } rows[] = {{1, 2, 180}, {1, 360, 1}, {0.5, 1, 180}, {2, 0.5, 1440}};
  const PlaneFlags onlyXY{true, false, false};
  for (const auto &row : rows) {
    const ToolpathNumbers numbers{30, 2, row.AngleStep, row.Revolutions, 0.5};
    ToolpathNumbers none = numbers;
    none.Revolutions = 0;
    const Extended pointBytes = SmallestFileLength(numbers, CheckStepBounds(numbers, onlyXY), onlyXY) -
                                SmallestFileLength(none, CheckStepBounds(none, onlyXY), onlyXY);
    EXPECT_EQ(pointBytes, row.Points * ProgramFile::ShortestPointLine.size())
        << row.Revolutions << " turns at " << row.AngleStep;
  }
}

// The bound is compared with the space as it is: exactly enough is enough.
TEST_F(FileSpaceTest, SpaceOfExactlyTheLowerBoundIsEnough) {
  const ToolpathNumbers numbers{30, 2, 2, 10, 0.5};
  const PlaneFlags all{true, true, true};
  const StepBounds bounds = CheckStepBounds(numbers, all);
  const Extended least = SmallestFileLength(numbers, bounds, all);
  const auto space = static_cast<std::uint64_t>(least);
  ASSERT_EQ(static_cast<Extended>(space), least);
  EXPECT_NO_THROW(CheckRoomForFile(numbers, bounds, all, space));
  EXPECT_THROW(CheckRoomForFile(numbers, bounds, all, space - 1), UserError);
}

// The room is measured where the program goes, not at quelm.tap.
TEST_F(FileSpaceTest, RoomIsMeasuredWhereTheProgramGoes) {
  static std::string measuredAt;
  const FreeSpaceProbe probe = [](const char *name) -> std::uint64_t {
    measuredAt = name;
    return UnknownSpace;
  };
  Generate(Parameters("1", "2"), nullptr, Messages, {FixedSeed, probe, nullptr, "elsewhere.tap"});
  EXPECT_EQ(measuredAt, "elsewhere.tap");
}

TEST_F(FileSpaceTest, RunThatCannotFitIsRefusedAndTouchesNothing) {
  WriteFile(ProgramFile::FileName, "previous run\r\n");
  EXPECT_EQ(RunWith(Parameters("10", "2"), [](const char *) -> std::uint64_t { return 1000; }),
            "A fájl legalább 118 kB lenne, de csak 1 kB hely szabad.");
  EXPECT_EQ(ReadFile(ProgramFile::FileName), "previous run\r\n");
}

TEST_F(FileSpaceTest, MessageNamesBothSizesInTheirUnits) {
  const struct {
    std::uint64_t Space;
    const char *Text;
  } rows[] = {
      {0, "A fájl legalább 11,8 GB lenne, de csak 0 bájt hely szabad."},
      {999, "A fájl legalább 11,8 GB lenne, de csak 999 bájt hely szabad."},
      {1'250'001, "A fájl legalább 11,8 GB lenne, de csak 1,3 MB hely szabad."},
      {99'500'000, "A fájl legalább 11,8 GB lenne, de csak 99,5 MB hely szabad."},
      {123'456'789, "A fájl legalább 11,8 GB lenne, de csak 124 MB hely szabad."},
      {2'000'000'000, "A fájl legalább 11,8 GB lenne, de csak 2 GB hely szabad."},
  };
  const ToolpathNumbers numbers{30, 2, 2, 1'000'000, 0.5};
  const PlaneFlags all{true, true, true};
  const StepBounds bounds = CheckStepBounds(numbers, all);
  for (const auto &row : rows)
    EXPECT_EQ(
        testing::ErrorTextOf<UserError>([&] { CheckRoomForFile(numbers, bounds, all, row.Space); }),
        row.Text);
  EXPECT_NO_THROW(CheckRoomForFile(numbers, bounds, all, 12'000'000'000));
  EXPECT_NO_THROW(CheckRoomForFile(numbers, bounds, all, UnknownSpace));
}

// Such a pass never ends (its angle gets stuck where a double's spacing
// exceeds twice the step); it is refused with the points it makes before
// that, not with a wrapped or infinite figure.
TEST_F(FileSpaceTest, HugeRevolutionsAreRefusedWithTheirSize) {
  const ToolpathNumbers numbers{30, 2, 2, 1e300, 0.5};
  const PlaneFlags all{true, true, true};
  EXPECT_EQ(testing::ErrorTextOf<UserError>([&] {
              CheckRoomForFile(numbers, CheckStepBounds(numbers, all), all, 50'000'000'000);
            }),
            "A fájl legalább 312076 TB lenne, de csak 50 GB hely szabad.");
}

TEST_F(FileSpaceTest, RunThatJustFitsIsNeverRefused) {
  ASSERT_EQ(RunWith(Parameters("2", "2"), Unlimited), "");
  static std::uint64_t exactSize;
  exactSize = ReadFile(ProgramFile::FileName).size();
  const std::string first = ReadFile(ProgramFile::FileName);
  std::filesystem::remove(ProgramFile::FileName);
  EXPECT_EQ(RunWith(Parameters("2", "2"), [](const char *) { return exactSize; }), "");
  EXPECT_EQ(ReadFile(ProgramFile::FileName), first);
}

// Sizes that the usual tenths would write alike, or the wrong way round, get
// the decimals it takes to show the file larger than the space.
TEST_F(FileSpaceTest, RefusalFiguresAlwaysShowTheFileLarger) {
  const struct {
    Extended Length;
    Extended Space;
    const char *Text;
  } rows[] = {
      {1'140'000, 1'070'000, "A fájl legalább 1,14 MB lenne, de csak 1,07 MB hely szabad."},
      {1'149'999, 1'100'001, "A fájl legalább 1,14 MB lenne, de csak 1,11 MB hely szabad."},
      {100'500, 100'400, "A fájl legalább 100,5 kB lenne, de csak 100,4 kB hely szabad."},
      {1'000'001, 999'999, "A fájl legalább 1 MB lenne, de csak 999,999 kB hely szabad."},
      {99'999'999'999, 99'999'999'998,
       "A fájl legalább 99,999999999 GB lenne, de csak 99,999999998 GB hely szabad."},
      {999, 998, "A fájl legalább 999 bájt lenne, de csak 998 bájt hely szabad."},
      {11'800'000'000, 2'000'000'000, "A fájl legalább 11,8 GB lenne, de csak 2 GB hely szabad."},
  };
  for (const auto &row : rows)
    EXPECT_EQ(NoRoomText(row.Length, row.Space), row.Text);
}

TEST_F(FileSpaceTest, SpaceCountsAnOldFileOnlyWhereItIsWrittenInPlace) {
  EXPECT_GT(SpaceForFile(ProgramFile::FileName), 0u);
  std::error_code noLinks;
  std::filesystem::create_symlink("/dev/null", ProgramFile::FileName, noLinks);
  if (noLinks)
    GTEST_SKIP() << "no symbolic links can be made here";
  EXPECT_EQ(SpaceForFile(ProgramFile::FileName), UnknownSpace);
  std::filesystem::remove(ProgramFile::FileName);
  testing::SmallDisk disk("disk", 2048);
  if (!disk.Mounted())
    GTEST_SKIP() << "no file system can be mounted here";
  // A replaced file keeps its blocks until the new one has its name.
  const std::uint64_t empty = SpaceForFile("disk/quelm.tap");
  EXPECT_LE(empty, 2048u * 1024);
  WriteFile("disk/quelm.tap", std::string(1 << 20, 'x'));
  EXPECT_EQ(SpaceForFile("disk/quelm.tap"), empty - (1 << 20));
  // A file of two names is written in place, into its own blocks.
  std::filesystem::create_hard_link("disk/quelm.tap", "disk/other.tap");
  EXPECT_EQ(SpaceForFile("disk/quelm.tap"), empty);
  std::filesystem::remove("disk/other.tap");
  // A link is measured where its target lies, there or not yet.
  std::filesystem::create_symlink("disk/quelm.tap", ProgramFile::FileName);
  EXPECT_EQ(SpaceForFile(ProgramFile::FileName), empty - (1 << 20));
  std::filesystem::remove(ProgramFile::FileName);
  std::filesystem::create_symlink("disk/new.tap", ProgramFile::FileName);
  EXPECT_EQ(SpaceForFile(ProgramFile::FileName), empty - (1 << 20));
}

} // namespace
} // namespace korvane
