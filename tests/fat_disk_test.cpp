// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on a FAT stick, the usual way a program reaches a machine: a file
// system that holds no owners, modes or extended attributes.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "tests/directory_listing.h"
#include "tests/fat_disk.h"
#include "tests/program_runs.h"
#include "tests/scratch_directory.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ErrorOfRun;
using testing::LongRun;
using testing::Previous;
using testing::WriteFile;

// Each test runs in the stick's root, with the program the same run writes
// on an ordinary disk at hand.
class FatStick : public ::testing::Test {
protected:
  void SetUp() override {
    SetDecimalSeparator(',');
    if (!Stick.Mounted())
      GTEST_SKIP() << Stick.Why();
    ASSERT_EQ(ErrorOfRun(), "");
    Whole = ReadFile(ProgramFile::FileName);
    fs::current_path("stick");
  }
  void TearDown() override { fs::current_path(Scratch.Path()); }

  testing::ScratchDirectory Scratch;
  testing::FatDisk Stick{"stick", 512};
  std::string Whole;
};

// The stick holds only quelm.tap, with these bytes.
void ExpectOnlyTheProgram(const std::string &bytes) {
  const testing::DirectoryListing left = testing::ListDirectory();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.begin()->first, ProgramFile::FileName);
  EXPECT_TRUE(left.begin()->second == bytes) << "quelm.tap holds other bytes";
}

TEST_F(FatStick, NewAndReplacedProgramsAreWhole) {
  EXPECT_EQ(ErrorOfRun(), "");
  ExpectOnlyTheProgram(Whole);
  WriteFile(ProgramFile::FileName, Previous);
  EXPECT_EQ(ErrorOfRun(), "");
  ExpectOnlyTheProgram(Whole);
}

// A program that does not fit is told as the file system tells a full
// disk, and the old one stays.
TEST_F(FatStick, FullStickKeepsTheOldProgram) {
  WriteFile(ProgramFile::FileName, Previous);
  EXPECT_EQ(ErrorOfRun(LongRun), testing::FatDisk::FullDiskError());
  ExpectOnlyTheProgram(Previous);
}

} // namespace
} // namespace korvane
