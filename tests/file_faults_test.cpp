// SPDX-License-Identifier: GPL-3.0-or-later
// Every system call a run makes on its file, failed in turn: the run ends in
// the old file as it was or the whole new one, and nothing else.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "command/generate_command.h"
#include "files/in_out_error.h"
#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/ordinary_user.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/system_call_faults.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::FaultPlan;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

constexpr const char *Previous = "(previous program)\r\nM30\r\n";
constexpr const char *OtherName = "same-file.tap";
constexpr const char *Attribute = "user.korvane.kept";

const GenerationParameters Parameters{"30", "2", "2", "1", "0,5", {true, true, true}};

// How the run reaches the old file.
struct Scenario {
  const char *Name;
  bool UnnamedFiles;
  bool SecondHardLink; // written in place
};

void PrintTo(const Scenario &scenario, std::ostream *out) { *out << scenario.Name; }

constexpr Scenario Scenarios[] = {
    {"replaced through an unnamed file", true, false},
    {"replaced through a named file", false, false},
    {"written in place", true, true},
};

struct OldFile {
  struct stat Status;
  bool HasAttribute;
};

// The file the run finds: the previous program, mode 0640, owned by another
// user where the tests may give it one, with an extended attribute where
// the file system keeps them.
OldFile PutOldFile(const Scenario &scenario) {
  fs::remove(ProgramFile::FileName);
  fs::remove(OtherName);
  WriteFile(ProgramFile::FileName, Previous);
  chmod(ProgramFile::FileName, 0640);
  if (geteuid() == 0) {
    EXPECT_EQ(chown(ProgramFile::FileName, testing::Nobody, testing::Nobody), 0);
  }
  const bool attribute = setxattr(ProgramFile::FileName, Attribute, "yes", 3, 0) == 0;
  if (scenario.SecondHardLink)
    fs::create_hard_link(ProgramFile::FileName, OtherName);
  OldFile old{};
  stat(ProgramFile::FileName, &old.Status);
  old.HasAttribute = attribute;
  return old;
}

std::string ErrorOfRun() {
  testing::RecordingMessages messages;
  return testing::ErrorTextOf([&] {
    Generate(Parameters, nullptr, messages, {testing::FixedSeed, testing::Unlimited});
  });
}

std::string UndisturbedProgram() {
  ScratchDirectory elsewhere;
  EXPECT_EQ(ErrorOfRun(), "");
  return ReadFile(ProgramFile::FileName);
}

// A failure after the new bytes had their name and reached the disk:
// closing the file or syncing the directory after the rename.
bool FailedAfterCommit(const FaultPlan &plan) {
  const std::string failed = plan.FailedCall();
  if (failed != "Sync" && failed != "Close")
    return false;
  const auto at = std::find_if(plan.Made.begin(), plan.Made.end(),
                               [](const testing::MadeCall &call) { return call.Failed; });
  return std::any_of(plan.Made.begin(), at, [](const testing::MadeCall &call) {
    return call.Name == "RenameAt" || call.Name == "LinkAt" || call.Name == "Sync";
  });
}

bool HasAttribute(const char *name) {
  char value[8];
  return getxattr(name, Attribute, value, sizeof value) == 3;
}

// What the run left: only the file (and its second name), with the old
// file's mode, owner and attribute, and the old bytes or the whole new
// ones; an error exactly when the old ones stayed, but for the last steps.
void ExpectWholeOrOld(const Scenario &scenario, const OldFile &old, const FaultPlan &plan,
                      const std::string &error, const std::string &whole) {
  const std::string where = std::string(scenario.Name) + ", call " + std::to_string(plan.FailAt) +
                            " (" + plan.FailedCall() + ") failing with " +
                            std::to_string(plan.Error) + ": " + error;
  testing::DirectoryListing names;
  for (const auto &[name, bytes] : testing::ListDirectory())
    names[name] = "";
  testing::DirectoryListing expected{{ProgramFile::FileName, ""}};
  if (scenario.SecondHardLink)
    expected[OtherName] = "";
  EXPECT_EQ(names, expected) << where;
  const std::string left = ReadFile(ProgramFile::FileName);
  if (error.empty()) {
    EXPECT_EQ(left, whole) << where;
  } else {
    EXPECT_TRUE(left == Previous || (left == whole && FailedAfterCommit(plan))) << where;
    EXPECT_EQ(error, InOutError(InOutNumberFor(plan.Error)).what()) << where;
  }
  struct stat now {};
  ASSERT_EQ(stat(ProgramFile::FileName, &now), 0) << where;
  EXPECT_EQ(now.st_mode, old.Status.st_mode) << where;
  EXPECT_EQ(now.st_uid, old.Status.st_uid) << where;
  EXPECT_EQ(now.st_gid, old.Status.st_gid) << where;
  EXPECT_EQ(HasAttribute(ProgramFile::FileName), old.HasAttribute) << where;
  if (scenario.SecondHardLink) {
    EXPECT_EQ(ReadFile(OtherName), left) << where;
  }
}

class FileFaultsTest : public ::testing::TestWithParam<Scenario> {
protected:
  void SetUp() override { SetDecimalSeparator(','); }
  ScratchDirectory Scratch;
};

TEST_P(FileFaultsTest, EveryFailedCallLeavesTheOldFileOrTheWholeNewOne) {
  const Scenario &scenario = GetParam();
  const std::string whole = UndisturbedProgram();
  const SystemCalls base = scenario.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
  constexpr int Errors[] = {EIO, ENOSPC, EDQUOT};
  int calls = 0;
  for (bool reached = true; reached; ++calls) {
    const OldFile old = PutOldFile(scenario);
    FaultPlan plan{base, calls + 1, Errors[calls % 3], {}, ""};
    std::string error;
    {
      const testing::CallsInUse faulty(testing::CallsFollowing(plan));
      error = ErrorOfRun();
    }
    reached = !plan.FailedCall().empty();
    ExpectWholeOrOld(scenario, old, plan, error, whole);
  }
  EXPECT_GT(calls, 100);
}

// A write that a signal interrupts is simply made again.
TEST_P(FileFaultsTest, InterruptedWritesAreMadeAgain) {
  const Scenario &scenario = GetParam();
  const std::string whole = UndisturbedProgram();
  const SystemCalls base = scenario.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
  for (int failAt : {7, 30, 60}) {
    const OldFile old = PutOldFile(scenario);
    FaultPlan plan{base, failAt, EINTR, {}, "Write"};
    std::string error;
    {
      const testing::CallsInUse faulty(testing::CallsFollowing(plan));
      error = ErrorOfRun();
    }
    ASSERT_EQ(plan.FailedCall(), "Write");
    ExpectWholeOrOld(scenario, old, plan, error, whole);
    EXPECT_EQ(error, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, FileFaultsTest, ::testing::ValuesIn(Scenarios),
                         [](const auto &info) {
                           std::string name = info.param.Name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

} // namespace
} // namespace korvane
