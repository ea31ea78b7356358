// SPDX-License-Identifier: GPL-3.0-or-later
// Every system call a run makes on its file, failed in turn: the run ends in
// the old file as it was or the whole new one, and nothing else.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "command/generate_command.h"
#include "files/text_file.h"
#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/ordinary_user.h"
#include "tests/program_runs.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/small_disk.h"
#include "tests/state_directory.h"
#include "tests/system_call_faults.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOfRun;
using testing::FaultPlan;
using testing::LongRun;
using testing::Previous;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

constexpr const char *OtherName = "same-file.tap";
constexpr const char *Attribute = "user.korvane.kept";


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

// The file the run finds: the previous program, mode 0640 with the sticky
// bit (which the replacement must carry over like the rest), owned by
// another user where the tests may give it one, with an extended attribute
// where the file system keeps them.
OldFile PutOldFile(const Scenario &scenario) {
  fs::remove(ProgramFile::FileName);
  fs::remove(OtherName);
  WriteFile(ProgramFile::FileName, Previous);
  chmod(ProgramFile::FileName, 01640);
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

// What the user reads for a failed call's errno, written out here rather
// than asked of the code's own mapping, so that a wrong mapping fails.
std::string TextFor(int error) {
  switch (error) {
  case EIO:
    return "I/O error 10005";
  case ENOSPC:
  case EDQUOT:
    return "I/O error 112";
  case EPERM:
  case EACCES:
    return "File access denied";
  case ENOSYS:
    return "I/O error 10038";
  case EOPNOTSUPP:
    return "I/O error 10095";
  case EINVAL:
    return "I/O error 10022";
  default:
    ADD_FAILURE() << "no text written out for errno " << error;
    return "";
  }
}

std::string UndisturbedProgram(const GenerationParameters &parameters = testing::OneTurn) {
  ScratchDirectory elsewhere;
  EXPECT_EQ(ErrorOfRun(parameters), "");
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
    EXPECT_EQ(error, TextFor(plan.Error)) << where;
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
  EXPECT_GT(calls, 30);
}

// A write that a signal interrupts is simply made again.
TEST_P(FileFaultsTest, InterruptedWritesAreMadeAgain) {
  const Scenario &scenario = GetParam();
  const std::string whole = UndisturbedProgram(LongRun);
  const SystemCalls base = scenario.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
  for (int failAt : {1, 2, 4}) {
    const OldFile old = PutOldFile(scenario);
    FaultPlan plan{base, failAt, EINTR, {}, "Write"};
    std::string error;
    {
      const testing::CallsInUse faulty(testing::CallsFollowing(plan));
      error = ErrorOfRun(LongRun);
    }
    ASSERT_EQ(plan.FailedCall(), "Write");
    ExpectWholeOrOld(scenario, old, plan, error, whole);
    EXPECT_EQ(error, "");
  }
}

// The second write takes only 50 of its bytes, as a write may; the lengths
// of all writes are noted.
struct ShortSecondWrite {
  static inline std::vector<size_t> Lengths;

  static SystemCalls Calls() {
    Lengths.clear();
    SystemCalls calls = LibraryCalls();
    calls.Write = [](int descriptor, const void *bytes, size_t length) {
      Lengths.push_back(length);
      return write(descriptor, bytes, Lengths.size() == 2 ? 50 : length);
    };
    return calls;
  }
};

// After a short write the rest of its block is written, so every later
// write is again one whole block.
TEST(ShortWrites, TheRestOfTheBlockComesNext) {
  SetDecimalSeparator(',');
  const ScratchDirectory scratch;
  const std::string whole = UndisturbedProgram(LongRun);
  std::string error;
  {
    const testing::CallsInUse shortened(ShortSecondWrite::Calls());
    error = ErrorOfRun(LongRun);
  }
  EXPECT_EQ(error, "");
  EXPECT_TRUE(ReadFile(ProgramFile::FileName) == whole);
  const std::vector<size_t> &lengths = ShortSecondWrite::Lengths;
  ASSERT_GT(lengths.size(), 4u);
  EXPECT_EQ(lengths[0], TextFile::BlockSize);
  EXPECT_EQ(lengths[2], TextFile::BlockSize - 50);
  for (std::size_t at = 3; at + 1 < lengths.size(); ++at)
    EXPECT_EQ(lengths[at], TextFile::BlockSize) << "write " << at;
}

// Whether the program was written on after the failed call; putting the old
// bytes back in place (after emptying the file) is no such write.
bool WrittenAfterTheFailure(const FaultPlan &plan) {
  auto call = std::find_if(plan.Made.begin(), plan.Made.end(),
                           [](const testing::MadeCall &made) { return made.Failed; });
  for (++call; call != plan.Made.end() && call->Name != "Truncate"; ++call)
    if (call->Name == "Write" || call->Name == "StartWriteback")
      return true;
  return false;
}

// A long file is written while the run goes on; a failure blocks deep into
// it stops the run with its own text, and nothing more of the program is
// written.
TEST_P(FileFaultsTest, FailureDeepIntoALongFileStopsItsWrites) {
  const Scenario &scenario = GetParam();
  const std::string whole = UndisturbedProgram(LongRun);
  const SystemCalls base = scenario.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
  const struct {
    const char *Call;
    int At;
    int Error;
  } faults[] = {{"Write", 2, EIO}, {"Write", 4, ENOSPC}, {"StartWriteback", 2, EDQUOT}};
  for (const auto &fault : faults) {
    const OldFile old = PutOldFile(scenario);
    FaultPlan plan{base, fault.At, fault.Error, {}, fault.Call};
    std::string error;
    {
      const testing::CallsInUse faulty(testing::CallsFollowing(plan));
      error = ErrorOfRun(LongRun);
    }
    ASSERT_EQ(plan.FailedCall(), fault.Call) << fault.Call << " " << fault.At;
    EXPECT_NE(error, "");
    ExpectWholeOrOld(scenario, old, plan, error, whole);
    EXPECT_FALSE(WrittenAfterTheFailure(plan)) << fault.Call << " " << fault.At;
  }
}

// Fails the close of the file the program was written to, which the file
// layer makes once the program is whole under its name.
struct FailedCloseOfTheProgram {
  static inline std::atomic<int> WrittenTo = -1;

  static SystemCalls Calls(const SystemCalls &base) {
    static SystemCalls from;
    from = base;
    WrittenTo = -1;
    SystemCalls calls = base;
    calls.Write = [](int descriptor, const void *bytes, size_t length) {
      WrittenTo = descriptor;
      return from.Write(descriptor, bytes, length);
    };
    // In place, the program is copied over the old file last.
    calls.WriteAt = [](int descriptor, const void *bytes, size_t length, off_t offset) {
      WrittenTo = descriptor;
      return from.WriteAt(descriptor, bytes, length, offset);
    };
    calls.Close = [](int descriptor) {
      if (descriptor != WrittenTo)
        return from.Close(descriptor);
      WrittenTo = -1;
      from.Close(descriptor);
      errno = EIO;
      return -1;
    };
    return calls;
  }
};

// The close that ends the new program, failing, is told, though the
// program is whole under its name by then.
TEST_P(FileFaultsTest, AFailedCloseOfTheProgramIsTold) {
  const Scenario &scenario = GetParam();
  const std::string whole = UndisturbedProgram();
  PutOldFile(scenario);
  const SystemCalls base = scenario.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
  std::string error;
  {
    const testing::CallsInUse failing(FailedCloseOfTheProgram::Calls(base));
    error = ErrorOfRun();
  }
  EXPECT_EQ(error, TextFor(EIO));
  EXPECT_TRUE(ReadFile(ProgramFile::FileName) == whole);
}

// Another program that ignores the locks appends to the file during the
// run, at the run's first write.
struct AppendDuringTheRun {
  static inline int Writes = 0;

  static SystemCalls Calls() {
    Writes = 0;
    SystemCalls calls = LibraryCalls();
    calls.Write = [](int descriptor, const void *bytes, size_t length) {
      if (++Writes == 1) {
        const int other = open(ProgramFile::FileName, O_WRONLY | O_APPEND | O_CLOEXEC);
        EXPECT_EQ(write(other, "(appended)\r\n", 12), 12);
        close(other);
      }
      return write(descriptor, bytes, length);
    };
    return calls;
  }
};

// A file written in place that another program wrote to during the run
// gets the whole new program, which went into a file of its own meanwhile,
// and nothing of that program's bytes.
TEST(ChangedDuringTheRun, AFileAnotherProgramWroteToGetsTheWholeProgram) {
  SetDecimalSeparator(',');
  const ScratchDirectory scratch;
  WriteFile(ProgramFile::FileName, Previous);
  fs::create_hard_link(ProgramFile::FileName, OtherName);
  std::string error;
  {
    const testing::CallsInUse appending(AppendDuringTheRun::Calls());
    error = ErrorOfRun();
  }
  EXPECT_EQ(error, "");
  EXPECT_GE(AppendDuringTheRun::Writes, 1);
  EXPECT_EQ(ReadFile(ProgramFile::FileName), UndisturbedProgram());
}

// Another program that found the hidden replacement by its name appends
// to it after each of the run's writes there (the run's next write goes
// over it; what follows the last one stays).
struct AppendToTheReplacement {
  static inline bool Done = false;
  static inline SystemCalls Base;

  static SystemCalls Calls(const SystemCalls &base) {
    Done = false;
    Base = base;
    SystemCalls calls = base;
    calls.Write = [](int descriptor, const void *bytes, size_t length) {
      const ssize_t written = Base.Write(descriptor, bytes, length);
      const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
      const int other = open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      const bool appended = other != -1 && write(other, "(appended)\r\n", 12) == 12;
      Done = Done || appended;
      close(other);
      return written;
    };
    return calls;
  }
};

// A hidden replacement that another program wrote to during the run does
// not take the name: the run refuses it as a file another program changed,
// and the old file stays, alone.
TEST(ChangedDuringTheRun, AHiddenReplacementAnotherProgramWroteToIsNotNamed) {
  SetDecimalSeparator(',');
  const ScratchDirectory scratch;
  WriteFile(ProgramFile::FileName, Previous);
  std::string error;
  {
    const testing::CallsInUse appending(
        AppendToTheReplacement::Calls(testing::WithoutUnnamedFiles()));
    error = ErrorOfRun(LongRun);
  }
  EXPECT_TRUE(AppendToTheReplacement::Done);
  EXPECT_EQ(error, "I/O error 32");
  EXPECT_EQ(testing::ListDirectory(),
            (testing::DirectoryListing{{ProgramFile::FileName, Previous}}));
}

// Counts the writes, and stops the run at its first progress report after
// the first one; notes how many writes were made by then, and how far the
// run had come.
struct StopAfterTheFirstBlock : RunObserver {
  static inline int Writes = 0;
  int WritesAtTheStop = -1;
  double DoneAtTheStop = -1;

  static SystemCalls Calls(const SystemCalls &base) {
    static SystemCalls counted;
    counted = base;
    Writes = 0;
    SystemCalls calls = base;
    calls.Write = [](int descriptor, const void *bytes, size_t length) {
      ++Writes;
      return counted.Write(descriptor, bytes, length);
    };
    return calls;
  }

  bool KeepRunning(double fractionDone) override {
    if (Writes == 0)
      return true;
    WritesAtTheStop = Writes;
    DoneAtTheStop = fractionDone;
    return false;
  }
};

// The run asks its observer between two blocks as between two lines: a stop
// asked for after the first of the run's four blocks comes before the run
// writes another, about a quarter into the run, and the old file stays as
// it was.
TEST_P(FileFaultsTest, StopAfterABlockWritesNoOtherAndLeavesTheOldFile) {
  const Scenario &scenario = GetParam();
  const SystemCalls base = scenario.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
  const OldFile old = PutOldFile(scenario);
  StopAfterTheFirstBlock observer;
  testing::RecordingMessages messages;
  {
    const testing::CallsInUse counted(StopAfterTheFirstBlock::Calls(base));
    EXPECT_THROW(
        Generate(LongRun, nullptr, messages, {testing::FixedSeed, testing::Unlimited, &observer}),
        RunCancelled);
  }
  EXPECT_EQ(observer.WritesAtTheStop, 1);
  EXPECT_GT(observer.DoneAtTheStop, 0.2);
  EXPECT_LT(observer.DoneAtTheStop, 0.5);
  EXPECT_EQ(StopAfterTheFirstBlock::Writes, 1);
  EXPECT_EQ(ReadFile(ProgramFile::FileName), Previous);
  struct stat now {};
  ASSERT_EQ(stat(ProgramFile::FileName, &now), 0);
  EXPECT_EQ(now.st_mode, old.Status.st_mode);
  EXPECT_EQ(testing::ListDirectory().size(), scenario.SecondHardLink ? 2u : 1u);
}

// A file system that holds no modes (FAT) refuses to change one with
// EPERM, ENOSYS or EOPNOTSUPP: the run still writes its program, the file
// keeping the mode it was made with, unless that lets more people at it
// than the old file. Any other failure ends the run.
TEST(FileSystemWithoutModes, WritesTheProgramUnlessTheModeWouldWiden) {
  SetDecimalSeparator(',');
  const ScratchDirectory scratch;
  const std::string whole = UndisturbedProgram();
  const mode_t umaskBefore = umask(022);
  const struct {
    const char *Case;
    bool UnnamedFiles;
    int OldMode; // 0: no old file
    int Error;
    mode_t ModeLeft;
    bool Written;
  } rows[] = {
      {"new file", false, 0, ENOSYS, 0600, true},
      {"new file", false, 0, EPERM, 0600, true},
      {"new file", false, 0, EOPNOTSUPP, 0600, true},
      {"narrower than the old one", false, 0640, ENOSYS, 0600, true},
      {"narrower than the old one", false, 0640, EOPNOTSUPP, 0600, true},
      {"wider than the old one", true, 0600, ENOSYS, 0600, false},
      {"wider than the old one", true, 0600, EPERM, 0600, false},
      {"a real failure", false, 0640, EIO, 0640, false},
  };
  for (const auto &row : rows) {
    const std::string where = std::string(row.Case) + ", error " + std::to_string(row.Error);
    fs::remove(ProgramFile::FileName);
    if (row.OldMode != 0) {
      WriteFile(ProgramFile::FileName, Previous);
      chmod(ProgramFile::FileName, static_cast<mode_t>(row.OldMode));
    }
    FaultPlan plan{row.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles(),
                   1,
                   row.Error,
                   {},
                   "ChangeMode"};
    std::string error;
    {
      const testing::CallsInUse faulty(testing::CallsFollowing(plan));
      error = ErrorOfRun();
    }
    EXPECT_EQ(plan.FailedCall(), "ChangeMode") << where;
    EXPECT_EQ(error, row.Written ? "" : TextFor(row.Error)) << where;
    EXPECT_EQ(testing::ListDirectory().size(), row.Written || row.OldMode != 0 ? 1u : 0u) << where;
    if (!row.Written && row.OldMode == 0)
      continue;
    EXPECT_EQ(ReadFile(ProgramFile::FileName), row.Written ? whole : Previous) << where;
    struct stat now {};
    ASSERT_EQ(stat(ProgramFile::FileName, &now), 0) << where;
    EXPECT_EQ(now.st_mode & 07777, row.ModeLeft) << where;
  }
  umask(umaskBefore);
}

// A file system that refuses a write with EPERM or EACCES when it is full
// (FAT through FUSE) is told as full; with room left the refusal is itself.
TEST(FileSystemWithoutModes, WriteRefusedOnAFullDiskIsToldAsFull) {
  SetDecimalSeparator(',');
  const ScratchDirectory scratch;
  static bool full;
  for (const bool isFull : {true, false}) {
    for (const int refusal : {EPERM, EACCES}) {
      full = isFull;
      WriteFile(ProgramFile::FileName, Previous);
      FaultPlan plan{LibraryCalls(), 1, refusal, {}, "Write"};
      SystemCalls calls = testing::CallsFollowing(plan);
      calls.FileSystemStatus = [](const char *path, struct statvfs *status) {
        const int result = statvfs(path, status);
        if (full)
          status->f_bfree = status->f_bavail = 0;
        return result;
      };
      std::string error;
      {
        const testing::CallsInUse faulty(calls);
        error = ErrorOfRun();
      }
      EXPECT_EQ(error, TextFor(isFull ? ENOSPC : refusal))
          << refusal << (isFull ? " full" : " with room");
      EXPECT_EQ(ReadFile(ProgramFile::FileName), Previous);
    }
  }
}

// The copy over a file written in place fails at its FailAt-th write (of
// those that write over the file, found by its inode) with ENOSPC; every
// other call is the library's.
struct FullDiskAtTheCopy {
  static inline ino_t Inode = 0;
  static inline int FailAt = 0;
  static inline int Writes = 0;

  static SystemCalls Calls(ino_t inode, int failAt) {
    Inode = inode;
    FailAt = failAt;
    Writes = 0;
    SystemCalls calls = LibraryCalls();
    calls.WriteAt = [](int descriptor, const void *bytes, size_t length, off_t offset) -> ssize_t {
      struct stat status {};
      if (fstat(descriptor, &status) == 0 && status.st_ino == Inode && ++Writes == FailAt) {
        errno = ENOSPC;
        return -1;
      }
      return pwrite(descriptor, bytes, length, offset);
    };
    return calls;
  }
};

// A full disk while the new program is copied over the old one, at its
// first block or a later one: the old bytes go back at once from the
// journal, which then goes, and the error is the disk's.
TEST(InPlaceFullDisk, TheOldBytesGoBackFromTheJournalAtOnce) {
  SetDecimalSeparator(',');
  const ScratchDirectory scratch;
  const testing::StateDirectory state;
  const std::string old(100'000, 'o');
  for (const int failAt : {1, 2}) {
    fs::remove(OtherName);
    WriteFile(ProgramFile::FileName, old);
    fs::create_hard_link(ProgramFile::FileName, OtherName);
    struct stat target {};
    ASSERT_EQ(stat(ProgramFile::FileName, &target), 0);
    std::string error;
    {
      const testing::CallsInUse full(FullDiskAtTheCopy::Calls(target.st_ino, failAt));
      error = ErrorOfRun(LongRun);
    }
    EXPECT_EQ(error, "I/O error 112") << failAt;
    EXPECT_GE(FullDiskAtTheCopy::Writes, failAt);
    EXPECT_TRUE(ReadFile(ProgramFile::FileName) == old) << failAt;
    EXPECT_TRUE(state.Journals().empty()) << failAt;
  }
}

// Another program that takes every free block of a real small disk in the
// middle of an in-place run: the old bytes' room was never given away, so
// they go back whole.
struct DiskFiller {
  static inline int Writes = 0;

  static SystemCalls Calls() {
    Writes = 0;
    SystemCalls calls = LibraryCalls();
    calls.Write = [](int descriptor, const void *bytes, size_t length) {
      if (++Writes == 2)
        FillTheDisk();
      return write(descriptor, bytes, length);
    };
    return calls;
  }

  static void FillTheDisk() {
    const int filler = open("filler", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    const char byte = 'f';
    while (write(filler, &byte, 1) > 0) {
    }
    close(filler);
  }
};

TEST(InPlaceFullDisk, AnotherProgramFillingARealDiskMidRunLeavesTheOldBytes) {
  SetDecimalSeparator(',');
  const ScratchDirectory scratch;
  const testing::SmallDisk disk("disk", 1024);
  if (!disk.Mounted())
    GTEST_SKIP() << "no file system can be mounted here";
  fs::current_path("disk");
  const std::string old(300'000, 'o');
  WriteFile(ProgramFile::FileName, old);
  fs::create_hard_link(ProgramFile::FileName, OtherName);
  std::string error;
  {
    const testing::CallsInUse filling(DiskFiller::Calls());
    error = ErrorOfRun(LongRun);
  }
  EXPECT_EQ(error, "I/O error 112");
  EXPECT_TRUE(ReadFile(ProgramFile::FileName) == old);
  EXPECT_GE(DiskFiller::Writes, 2);
  fs::current_path(scratch.Path());
}

// A write that takes nothing and names no error (a full device that says
// so this way) ends the run as a full disk, at once, never hanging.
TEST_P(FileFaultsTest, WritesThatTakeNothingEndTheRunAsAFullDisk) {
  const Scenario &scenario = GetParam();
  const OldFile old = PutOldFile(scenario);
  SystemCalls calls = scenario.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
  calls.Write = [](int, const void *, size_t) -> ssize_t { return 0; };
  std::string error;
  {
    const testing::CallsInUse nothingTaken(calls);
    error = ErrorOfRun();
  }
  EXPECT_EQ(error, TextFor(ENOSPC));
  EXPECT_EQ(ReadFile(ProgramFile::FileName), Previous);
  struct stat now {};
  ASSERT_EQ(stat(ProgramFile::FileName, &now), 0);
  EXPECT_EQ(now.st_mode, old.Status.st_mode);
}

// A call may fail because the file's place cannot have what it asks, or
// because something broke; each call has its own refusals. An owner or an
// attribute that cannot be given switches the run to writing in place (the
// old file keeps both); a lock the file system does not have lets the run
// go ahead. Any other failure of the same call ends the run with its error.
TEST(RefusalsAndFaults, EachCallsOwnRefusalsGoOnAndItsFaultsStop) {
  SetDecimalSeparator(',');
  const ScratchDirectory scratch;
  const std::string whole = UndisturbedProgram();
  enum Outcome { InPlace, Replaced, Stopped };
  const struct {
    std::string_view Call;
    int Error;
    Outcome Expected;
  } rows[] = {
      {"ChangeOwner", EPERM, InPlace},     {"ChangeOwner", EINVAL, InPlace},
      {"ChangeOwner", EIO, Stopped},       {"SetAttribute", EPERM, InPlace},
      {"SetAttribute", EOPNOTSUPP, InPlace}, {"SetAttribute", EINVAL, Stopped},
      {"RecordLock", EINVAL, Replaced},    {"RecordLock", ENOLCK, Replaced},
      {"RecordLock", EIO, Stopped},        {"WholeLock", ENOLCK, Replaced},
      {"WholeLock", EINVAL, Stopped},
  };
  for (const auto &row : rows) {
    const std::string where = std::string(row.Call) + " failing with " + std::to_string(row.Error);
    const OldFile old = PutOldFile(Scenarios[0]);
    if ((row.Call == "ChangeOwner" && geteuid() != 0) ||
        (row.Call == "SetAttribute" && !old.HasAttribute))
      continue; // another owner needs root; an attribute, a file system that keeps them
    FaultPlan plan{LibraryCalls(), 1, row.Error, {}, std::string(row.Call)};
    std::string error;
    {
      const testing::CallsInUse faulty(testing::CallsFollowing(plan));
      error = ErrorOfRun();
    }
    EXPECT_EQ(plan.FailedCall(), row.Call) << where;
    EXPECT_EQ(error, row.Expected == Stopped ? TextFor(row.Error) : "") << where;
    EXPECT_EQ(ReadFile(ProgramFile::FileName), row.Expected == Stopped ? Previous : whole) << where;
    struct stat now {};
    ASSERT_EQ(stat(ProgramFile::FileName, &now), 0) << where;
    EXPECT_EQ(now.st_ino == old.Status.st_ino, row.Expected != Replaced) << where;
  }
}

// A file system that tells a stale count of names when the file is looked
// up (FUSE, right after a link): the opened file's own count decides, and
// a file of two names is written in place, so both hold the new program.
TEST(StaleLinkCount, TheOpenedFilesCountDecides) {
  SetDecimalSeparator(',');
  const ScratchDirectory scratch;
  const std::string whole = UndisturbedProgram();
  WriteFile(ProgramFile::FileName, Previous);
  fs::create_hard_link(ProgramFile::FileName, OtherName);
  SystemCalls calls = LibraryCalls();
  calls.StatusAt = [](int directory, const char *path, struct stat *status, int flags) {
    const int result = fstatat(directory, path, status, flags);
    if (result == 0 && S_ISREG(status->st_mode))
      status->st_nlink = 1;
    return result;
  };
  std::string error;
  {
    const testing::CallsInUse stale(calls);
    error = ErrorOfRun();
  }
  EXPECT_EQ(error, "");
  EXPECT_TRUE(ReadFile(ProgramFile::FileName) == whole);
  EXPECT_TRUE(ReadFile(OtherName) == whole);
}

// Puts a file at the program's name (or makes the old file read-only) just
// before the first call that would give that name to the replacement: after
// every look the run takes before that call.
struct LatePlant {
  enum Kind { ReadOnly, Locked, Writable, OldMadeReadOnly, Link };
  static inline Kind What = ReadOnly;
  static inline bool AtOpen = false;
  static inline bool Done = false;
  static inline int LockHolder = -1;
  static inline SystemCalls Base;

  static void PlantOnce(const char *to) {
    if (Done || std::string_view(to) != ProgramFile::FileName)
      return;
    Done = true;
    if (What == OldMadeReadOnly) {
      chmod(ProgramFile::FileName, 0444);
      return;
    }
    if (What == Link) {
      fs::create_symlink("/dev/null", "planted");
      rename("planted", ProgramFile::FileName);
      return;
    }
    WriteFile("planted", "(planted)\r\n");
    chmod("planted", What == ReadOnly ? 0444 : 0644);
    rename("planted", ProgramFile::FileName);
    if (What == Locked) {
      LockHolder = open(ProgramFile::FileName, O_RDONLY | O_CLOEXEC);
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      EXPECT_EQ(fcntl(LockHolder, F_OFD_SETLK, &lock), 0);
    }
  }

  // Plants when the old file is opened (atOpen), or when the program is
  // about to take the name.
  static SystemCalls Calls(const SystemCalls &base, Kind what, bool atOpen) {
    What = what;
    AtOpen = atOpen;
    Done = false;
    Base = base;
    SystemCalls calls = base;
    calls.OpenAt = [](int directory, const char *path, int flags, mode_t mode) {
      if (AtOpen && (flags & O_PATH) == 0) // not the walk's look at the name
        PlantOnce(path);
      return Base.OpenAt(directory, path, flags, mode);
    };
    calls.LinkAt = [](int fromDirectory, const char *from, int toDirectory, const char *to,
                      int flags) {
      if (!AtOpen)
        PlantOnce(to);
      return Base.LinkAt(fromDirectory, from, toDirectory, to, flags);
    };
    calls.RenameAt = [](int fromDirectory, const char *from, int toDirectory, const char *to,
                        unsigned flags) {
      if (!AtOpen)
        PlantOnce(to);
      return Base.RenameAt(fromDirectory, from, toDirectory, to, flags);
    };
    return calls;
  }
};

// What another program puts at the name after the run last looked, just
// before the program takes the name, is looked at again: a read-only or a
// locked file is refused as such and left there as it was, a writable one is
// replaced as one found there at the start would be. For a name that was
// empty and one that held the old file, through unnamed and named files. A
// file swapped in between the run's look at the old file and its opening is
// refused, whatever it is; a link there is not followed, and is told as a
// file another program changed, not as a name the system cannot resolve.
TEST(LatePlant, WhatCameLastIsCheckedBeforeItIsReplaced) {
  SetDecimalSeparator(',');
  const ScratchDirectory scratch;
  const std::string whole = UndisturbedProgram();
  const struct {
    const char *Case;
    bool OldFile;
    bool UnnamedFiles;
    LatePlant::Kind Planted;
    std::string Error;
    std::string Left;
    bool AtOpen = false;
    bool SecondName = false; // so written in place
  } rows[] = {
      {"read-only, over the old file", true, true, LatePlant::ReadOnly, "File access denied",
       "(planted)\r\n"},
      {"read-only, over the old file, named", true, false, LatePlant::ReadOnly,
       "File access denied", "(planted)\r\n"},
      {"locked, over the old file", true, true, LatePlant::Locked, "I/O error 32",
       "(planted)\r\n"},
      {"writable, over the old file", true, true, LatePlant::Writable, "", whole},
      {"the old file made read-only", true, true, LatePlant::OldMadeReadOnly,
       "File access denied", Previous},
      {"read-only, at an empty name", false, true, LatePlant::ReadOnly, "File access denied",
       "(planted)\r\n"},
      {"read-only, at an empty name, named", false, false, LatePlant::ReadOnly,
       "File access denied", "(planted)\r\n"},
      {"writable, at an empty name, named", false, false, LatePlant::Writable, "", whole},
      {"writable, swapped in as the old file is opened", true, true, LatePlant::Writable,
       "I/O error 32", "(planted)\r\n", true},
      {"writable, swapped in as the old file is opened, in place", true, true,
       LatePlant::Writable, "I/O error 32", "(planted)\r\n", true, true},
      {"a link, swapped in as the old file is opened", true, true, LatePlant::Link,
       "I/O error 32", "", true},
  };
  for (const auto &row : rows) {
    fs::remove(ProgramFile::FileName);
    fs::remove(OtherName);
    if (row.OldFile)
      WriteFile(ProgramFile::FileName, Previous);
    if (row.SecondName)
      fs::create_hard_link(ProgramFile::FileName, OtherName);
    const SystemCalls base = row.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
    std::string error;
    {
      const testing::CallsInUse planting(LatePlant::Calls(base, row.Planted, row.AtOpen));
      error = ErrorOfRun();
    }
    if (LatePlant::LockHolder != -1)
      close(std::exchange(LatePlant::LockHolder, -1));
    EXPECT_TRUE(LatePlant::Done) << row.Case;
    EXPECT_EQ(error, row.Error) << row.Case;
    EXPECT_EQ(testing::ListDirectory().size(), row.SecondName ? 2u : 1u) << row.Case;
    EXPECT_TRUE(ReadFile(ProgramFile::FileName) == row.Left) << row.Case;
    // Not through the planted link: its /dev/null is the machine's.
    if (!fs::is_symlink(ProgramFile::FileName))
      chmod(ProgramFile::FileName, 0644);
  }
}

// The places of the calls of these names, in the order they were made.
std::vector<std::size_t> PlacesOf(const std::vector<testing::MadeCall> &made,
                                  std::initializer_list<std::string_view> names) {
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at < made.size(); ++at)
    if (std::find(names.begin(), names.end(), made[at].Name) != names.end())
      places.push_back(at);
  return places;
}

// What makes a file survive a power cut, in the order of the calls: a
// replacement's bytes are synced before it takes the name and the directory
// after. In place, the journal's bytes are synced before it is renamed into
// place, and its directory after, all before the first write over the
// file; the file is synced after its last write and cut, before the journal
// goes, and the directory after that. A run that failed before its commit
// names nothing and writes nothing over the old file.
TEST_P(FileFaultsTest, DurableCallsComeInTheOrderThatSurvivesAPowerCut) {
  const Scenario &scenario = GetParam();
  const SystemCalls base = scenario.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
  for (const int failAt : {0, 1}) {
    PutOldFile(scenario);
    FaultPlan plan{base, failAt, ENOSPC, {}, failAt == 0 ? "" : "Write"};
    {
      const testing::CallsInUse recorded(testing::CallsFollowing(plan));
      ErrorOfRun();
    }
    const std::string where = std::string(scenario.Name) + (failAt == 0 ? ", whole" : ", failed");
    const auto writes = PlacesOf(plan.Made, {"Write"});
    const auto syncs = PlacesOf(plan.Made, {"Sync"});
    const auto naming = PlacesOf(plan.Made, {"LinkAt", "RenameAt"});
    const auto writesAt = PlacesOf(plan.Made, {"WriteAt"});
    ASSERT_FALSE(writes.empty()) << where;
    if (failAt != 0) {
      EXPECT_TRUE(naming.empty()) << where;
      EXPECT_TRUE(writesAt.empty()) << where;
      continue;
    }
    ASSERT_FALSE(syncs.empty()) << where;
    ASSERT_FALSE(naming.empty()) << where;
    const auto syncedBetween = [&](std::size_t after, std::size_t before) {
      return std::any_of(syncs.begin(), syncs.end(),
                         [&](std::size_t at) { return at > after && at < before; });
    };
    EXPECT_TRUE(syncedBetween(writes.back(), naming.front())) << where;
    EXPECT_GT(syncs.back(), naming.back()) << where;
    if (!scenario.SecondHardLink) {
      EXPECT_TRUE(writesAt.empty()) << where;
      continue;
    }
    // The journal's writes come before its renaming, the file's after.
    ASSERT_EQ(naming.size(), 1u) << where;
    const auto firstOverFile = std::find_if(writesAt.begin(), writesAt.end(),
                                            [&](std::size_t at) { return at > naming[0]; });
    ASSERT_NE(firstOverFile, writesAt.end()) << where;
    ASSERT_NE(firstOverFile, writesAt.begin()) << where;
    EXPECT_TRUE(syncedBetween(*(firstOverFile - 1), naming[0])) << where << ": journal unsynced";
    EXPECT_TRUE(syncedBetween(naming[0], *firstOverFile)) << where << ": directory unsynced";
    const auto cut = PlacesOf(plan.Made, {"Truncate"});
    const auto removal = PlacesOf(plan.Made, {"UnlinkAt"});
    ASSERT_FALSE(cut.empty()) << where;
    ASSERT_FALSE(removal.empty()) << where;
    EXPECT_GT(cut.back(), writesAt.back()) << where;
    EXPECT_TRUE(syncedBetween(cut.back(), removal.back())) << where << ": file unsynced";
    EXPECT_GT(syncs.back(), removal.back()) << where;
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
