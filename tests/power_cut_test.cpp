// SPDX-License-Identifier: GPL-3.0-or-later
// Power cut at each step of a run on a real journalling file system: once
// it is mounted again, quelm.tap is the old program or the whole new one,
// and the whole new one once the run has ended.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "files/rollback_journal.h"
#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "tests/directory_listing.h"
#include "tests/program_runs.h"
#include "tests/scratch_directory.h"
#include "tests/system_call_faults.h"
#include "tests/xfs_disk.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOfRun;
using testing::Previous;
using testing::ReadFile;
using testing::WriteFile;

// Cuts the disk's power just before the call of that name and number (of
// the name "*": of every call but the program's own writes); the call and
// all after it then fail as on a machine that has stopped.
struct CutBefore {
  static inline const testing::XfsDisk *Disk = nullptr;
  static inline std::string Name;
  static inline int Number = 0;
  static inline int Seen = 0;

  static void Before(const char *name) {
    const bool counted = Name == name || (Name == "*" && std::string_view(name) != "Write");
    if (counted && ++Seen == Number)
      Disk->CutPower();
  }

  static SystemCalls Calls(const testing::XfsDisk &disk, const char *name, int number) {
    Disk = &disk;
    Name = name;
    Number = number;
    Seen = 0;
    SystemCalls calls = LibraryCalls();
    calls.Write = [](int descriptor, const void *bytes, size_t length) {
      Before("Write");
      return LibraryCalls().Write(descriptor, bytes, length);
    };
    calls.WriteAt = [](int descriptor, const void *bytes, size_t length, off_t offset) {
      Before("WriteAt");
      return LibraryCalls().WriteAt(descriptor, bytes, length, offset);
    };
    calls.Truncate = [](int descriptor, off_t length) {
      Before("Truncate");
      return LibraryCalls().Truncate(descriptor, length);
    };
    calls.Sync = [](int descriptor) {
      Before("Sync");
      return LibraryCalls().Sync(descriptor);
    };
    calls.LinkAt = [](int fromDirectory, const char *from, int toDirectory, const char *to,
                      int flags) {
      Before("LinkAt");
      return LibraryCalls().LinkAt(fromDirectory, from, toDirectory, to, flags);
    };
    calls.RenameAt = [](int fromDirectory, const char *from, int toDirectory, const char *to,
                        unsigned flags) {
      Before("RenameAt");
      return LibraryCalls().RenameAt(fromDirectory, from, toDirectory, to, flags);
    };
    calls.UnlinkAt = [](int directory, const char *path, int flags) {
      Before("UnlinkAt");
      return LibraryCalls().UnlinkAt(directory, path, flags);
    };
    return calls;
  }
};

// The whole program of a run, made in a directory of its own ("" when the
// run fails).
std::string WholeProgram() {
  const testing::ScratchDirectory elsewhere;
  return ErrorOfRun().empty() ? ReadFile(ProgramFile::FileName) : "";
}

// A run's whole program, made beforehand, and an xfs disk of its own in a
// scratch directory; skipped where no such disk can be mounted.
class PowerCut : public ::testing::Test {
protected:
  void SetUp() override {
    SetDecimalSeparator(',');
    whole = WholeProgram();
    ASSERT_NE(whole, "");
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Why();
  }

  const testing::ScratchDirectory scratch;
  testing::XfsDisk disk{"disk"};
  std::string whole;
};

// A cut between the exchange of the names and the old file's removal that
// finds the disk's log flushed meanwhile (by its own timer) leaves the old
// program under the run's hidden name, which the next run sweeps once the
// machine is up again and the run's process gone (here it is this one, so
// the copy is taken away by hand, after checking it is such a copy).
void DropTheRunsHiddenCopy(testing::DirectoryListing &left, const std::string &whole) {
  const std::string hidden = ".korvane." + std::to_string(getpid()) + ".";
  for (auto entry = left.begin(); entry != left.end();) {
    if (entry->first.rfind(hidden, 0) == 0 && (entry->second == Previous || entry->second == whole)) {
      fs::remove(fs::path("disk") / entry->first);
      entry = left.erase(entry);
    } else {
      ++entry;
    }
  }
}

TEST_F(PowerCut, LeavesTheOldProgramOrTheWholeNewOne) {
  const struct {
    const char *Call; // "" : after the run
    int Number;
  } rows[] = {{"Write", 1},    {"Write", 40},   {"Sync", 1}, {"LinkAt", 1},
              {"RenameAt", 1}, {"UnlinkAt", 1}, {"Sync", 2}, {"", 0}};
  for (const auto &row : rows) {
    const std::string where = std::string(row.Call) + " " + std::to_string(row.Number);
    fs::current_path("disk");
    WriteFile(ProgramFile::FileName, Previous);
    sync();
    std::string error;
    {
      const testing::CallsInUse cut(CutBefore::Calls(disk, row.Call, row.Number));
      error = ErrorOfRun();
    }
    if (*row.Call == '\0')
      disk.CutPower();
    fs::current_path(scratch.Path());
    ASSERT_TRUE(disk.MountAgain()) << where;
    testing::DirectoryListing left = testing::ListDirectory("disk");
    DropTheRunsHiddenCopy(left, whole);
    ASSERT_EQ(left.size(), 1u) << where;
    const std::string &bytes = left.begin()->second;
    EXPECT_EQ(left.begin()->first, ProgramFile::FileName) << where;
    if (*row.Call == '\0') {
      EXPECT_EQ(error, "");
      EXPECT_TRUE(bytes == whole) << "a power cut after the run took its program";
    } else {
      // What the run says after its machine stopped is never seen.
      EXPECT_TRUE(bytes == whole || bytes == Previous) << where << ": neither program";
    }
  }
}

// A file of two names, written in place, its journal in a state directory
// on the same disk: a cut before every call of the run but its writes into
// its own unnamed file, after a log flush; once the disk is mounted again
// and the next start has rolled back, the old program or the whole new one
// under both names, and no journal.
TEST_F(PowerCut, InPlaceLeavesTheOldProgramOrTheWholeNewOne) {
  const std::string state = fs::absolute("disk/state").string();
  fs::create_directories("disk/state/korvane");
  fs::permissions("disk/state/korvane", fs::perms::owner_all);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  bool rolledBack = false;
  for (int number = 1;; ++number) {
    const std::string where = "cut before call " + std::to_string(number);
    fs::current_path("disk");
    WriteFile(ProgramFile::FileName, Previous);
    fs::remove("second-name.tap");
    fs::create_hard_link(ProgramFile::FileName, "second-name.tap");
    sync();
    std::string error;
    {
      const testing::CallsInUse cut(CutBefore::Calls(disk, "*", number));
      error = ErrorOfRun();
    }
    const bool ranThrough = CutBefore::Seen < number;
    if (ranThrough)
      disk.CutPower();
    fs::current_path(scratch.Path());
    ASSERT_TRUE(disk.MountAgain()) << where;
    rolledBack = !RollBackCutOffRuns().empty() || rolledBack;
    const testing::DirectoryListing left = testing::ListDirectory("disk");
    ASSERT_EQ(left.size(), 3u) << where;
    const std::string &bytes = left.at(ProgramFile::FileName);
    EXPECT_TRUE(bytes == whole || bytes == Previous) << where << ": neither program";
    EXPECT_TRUE(left.at("second-name.tap") == bytes) << where;
    EXPECT_EQ(testing::ListDirectory("disk/state/korvane"), testing::DirectoryListing{}) << where;
    if (ranThrough) {
      EXPECT_EQ(error, "");
      EXPECT_TRUE(bytes == whole) << "a power cut after the run took its program";
      break;
    }
  }
  unsetenv("XDG_STATE_HOME");
  EXPECT_TRUE(rolledBack) << "no cut came while the program went over the old one";
}

} // namespace
} // namespace korvane
