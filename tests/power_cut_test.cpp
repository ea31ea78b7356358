// SPDX-License-Identifier: GPL-3.0-or-later
// Power cut at each step of a run on a real journalling file system: once
// it is mounted again, quelm.tap is the old program or the whole new one,
// and the whole new one once the run has ended.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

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
using testing::ReadFile;
using testing::ErrorOfRun;
using testing::Previous;
using testing::WriteFile;

// Cuts the disk's power just before the call of that name and number; the
// call and all after it then fail as on a machine that has stopped.
struct PowerCut {
  static inline const testing::XfsDisk *Disk = nullptr;
  static inline std::string Name;
  static inline int Number = 0;
  static inline int Seen = 0;

  static void Before(const char *name) {
    if (Name == name && ++Seen == Number)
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

TEST(PowerCut, LeavesTheOldProgramOrTheWholeNewOne) {
  SetDecimalSeparator(',');
  const testing::ScratchDirectory scratch;
  std::string whole;
  {
    const testing::ScratchDirectory elsewhere;
    ASSERT_EQ(ErrorOfRun(), "");
    whole = ReadFile(ProgramFile::FileName);
  }
  testing::XfsDisk disk("disk");
  if (!disk.Mounted())
    GTEST_SKIP() << disk.Why();
  const struct {
    const char *Call; // "" : after the run
    int Number;
  } rows[] = {{"Write", 1},  {"Write", 40},    {"Sync", 1},     {"LinkAt", 1},
              {"RenameAt", 1}, {"UnlinkAt", 1}, {"Sync", 2}, {"", 0}};
  for (const auto &row : rows) {
    const std::string where = std::string(row.Call) + " " + std::to_string(row.Number);
    fs::current_path("disk");
    WriteFile(ProgramFile::FileName, Previous);
    sync();
    std::string error;
    {
      const testing::CallsInUse cut(PowerCut::Calls(disk, row.Call, row.Number));
      error = ErrorOfRun();
    }
    if (*row.Call == '\0')
      disk.CutPower();
    fs::current_path(scratch.Path());
    ASSERT_TRUE(disk.MountAgain()) << where;
    const testing::DirectoryListing left = testing::ListDirectory("disk");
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

} // namespace
} // namespace korvane
