// SPDX-License-Identifier: GPL-3.0-or-later
// The walk along the output's name, raced and planted: what another user
// swaps or puts in a shared directory (sticky and writable by all, as /tmp)
// at a chosen call of the run, and another user's process named through
// /proc, never lead the superuser's program where that user could not have
// written it.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "command/generate_command.h"
#include "files/in_out_error.h"
#include "files/text_file.h"
#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/ordinary_user.h"
#include "tests/program_runs.h"
#include "tests/scratch_directory.h"
#include "tests/system_call_faults.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryListing;
using testing::FaultPlan;
using testing::ListDirectory;
using testing::Nobody;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

constexpr const char *New = "new\r\n";

// The error text of a run with the fixed seed into that name; "" when it
// completes.
std::string ErrorOfRunInto(const std::string &name) {
  testing::RecordingMessages messages;
  return testing::ErrorTextOf([&] {
    Generate(testing::OneTurn, nullptr, messages,
             {testing::FixedSeed, testing::Unlimited, nullptr, name});
  });
}

// The same through the table that the plan makes.
std::string ErrorOfRunFollowing(FaultPlan &plan, const std::string &name) {
  const testing::CallsInUse calls(testing::CallsFollowing(plan));
  return ErrorOfRunInto(name);
}

// Writes "new\r\n" as a whole file of that name; the error text, "" when
// none.
std::string WriteNew(const std::string &name) {
  return testing::ErrorTextOf<InOutError>([&] {
    TextFile file(name.c_str());
    file.Write(New, 5);
    file.Close();
  });
}

std::string WriteNewFollowing(FaultPlan &plan, const std::string &name) {
  const testing::CallsInUse calls(testing::CallsFollowing(plan));
  return WriteNew(name);
}

void MakeShared(const char *directory, uid_t owner) {
  fs::create_directory(directory);
  ASSERT_EQ(chmod(directory, 01777), 0);
  ASSERT_EQ(chown(directory, owner, owner), 0);
}

void GiveNobody(const char *name) { ASSERT_EQ(lchown(name, Nobody, Nobody), 0); }

// What a reader that holds a FIFO open has received: its bytes, "" when
// nothing came.
std::string Received(int reader) {
  std::string got;
  char chunk[256];
  for (ssize_t length; (length = read(reader, chunk, sizeof chunk)) > 0;)
    got.append(chunk, static_cast<std::size_t>(length));
  return got;
}

// A FIFO at the name, held open by a reader that does not wait (so that a
// writer would not be refused for want of one).
int FifoWithReader(const char *name) {
  EXPECT_EQ(mkfifo(name, 0666), 0);
  return open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

class SharedDirectory : public ::testing::Test {
protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "another user's files and the superuser's run need the superuser";
    SetDecimalSeparator(',');
  }
};

// "sticky" is root's shared directory; "sticky/mid" is another user's
// directory there and "sticky/evil" that user's link to a directory only
// root may enter. Just before a chosen call of the run (every call in turn)
// the user exchanges the two (renameat2(RENAME_EXCHANGE), as a loop of them
// would at some moment). The walk then either meets the link, which it may
// not follow there, or holds the directory it entered, wherever that
// directory is named now: the program is whole in it or the run is refused,
// and the root-only directory is never written. For a new name, an old
// file that is replaced and one of two names that is written in place.
TEST_F(SharedDirectory, AMiddleDirectorySwappedAtAnyCallLeadsNowhereElse) {
  const ScratchDirectory scratch;
  ASSERT_EQ(chmod(".", 0755), 0);
  const std::string name = std::string("sticky/mid/") + ProgramFile::FileName;
  const std::string whole = [&] {
    const ScratchDirectory elsewhere;
    fs::create_directories("sticky/mid");
    EXPECT_EQ(ErrorOfRunInto(name), "");
    return ReadFile(name);
  }();
  const DirectoryListing untouched{{ProgramFile::FileName, "victim"}};
  enum Old { Nothing, Replaced, InPlace };
  const char *const oldNames[] = {"new name", "old file replaced", "old file in place"};
  for (const Old old : {Nothing, Replaced, InPlace}) {
    const char *second = "sticky/mid/second.tap";
    const auto prepare = [&] {
      fs::remove_all("sticky");
      fs::remove_all("rootonly");
      MakeShared("sticky", 0);
      fs::create_directory("sticky/mid");
      GiveNobody("sticky/mid");
      fs::create_directory("rootonly");
      ASSERT_EQ(chmod("rootonly", 0700), 0);
      WriteFile(std::string("rootonly/") + ProgramFile::FileName, "victim");
      fs::create_directory_symlink(fs::absolute("rootonly"), "sticky/evil");
      GiveNobody("sticky/evil");
      if (old != Nothing)
        WriteFile(name, testing::Previous);
      if (old == InPlace)
        fs::create_hard_link(name, second);
    };
    prepare();
    FaultPlan counted{LibraryCalls(), 0, 0, {}, ""};
    ASSERT_EQ(ErrorOfRunFollowing(counted, name), "");
    const std::vector<testing::MadeCall> calls = counted.Made;
    int written = 0;
    int refused = 0;
    for (std::size_t at = 1; at <= calls.size(); ++at) {
      // One write stands for them all: the swap is the same between any two.
      if (calls[at - 1].Name == "Write" && at > 1 && calls[at - 2].Name == "Write")
        continue;
      prepare();
      struct stat mid {};
      ASSERT_EQ(stat("sticky/mid", &mid), 0);
      FaultPlan plan{LibraryCalls(), 0, 0, {}, ""};
      plan.ActAt = static_cast<int>(at);
      plan.Act = [] {
        EXPECT_EQ(renameat2(AT_FDCWD, "sticky/mid", AT_FDCWD, "sticky/evil", RENAME_EXCHANGE), 0);
      };
      const std::string error = ErrorOfRunFollowing(plan, name);
      const std::string where = std::string(oldNames[old]) + ", swapped before call " + std::to_string(at) + " (" +
                                calls[at - 1].Name + ")";
      EXPECT_TRUE(ListDirectory("rootonly") == untouched) << where;
      struct stat named {};
      const bool stillMid = stat("sticky/mid", &named) == 0 && named.st_ino == mid.st_ino;
      const DirectoryListing held = ListDirectory(stillMid ? "sticky/mid" : "sticky/evil");
      const std::string left = error.empty() ? whole : testing::Previous;
      DirectoryListing expected;
      if (error.empty() || old != Nothing)
        expected[ProgramFile::FileName] = left;
      if (old == InPlace)
        expected["second.tap"] = left;
      EXPECT_TRUE(held == expected) << where;
      if (error.empty()) {
        ++written;
      } else {
        ++refused;
        EXPECT_EQ(error, "File access denied") << where;
      }
    }
    EXPECT_GT(written, 0) << oldNames[old];
    EXPECT_GT(refused, 0) << oldNames[old];
  }
}

// Who may own what stands at the name in a shared directory: a FIFO or a
// regular file of another user's, where the directory is not that user's,
// is neither opened nor replaced, as the kernel refuses to open it for a
// program that would create the file (fs.protected_fifos and
// fs.protected_regular); the runner's own and the directory owner's are
// written. For the superuser and for an ordinary user ("nobody") alike.
TEST_F(SharedDirectory, AnotherUsersFifoOrFileThereIsNotOpened) {
  constexpr uid_t Third = 12345; // neither root nor nobody
  const struct {
    const char *Case;
    bool Fifo;
    uid_t FileOwner;
    uid_t DirectoryOwner;
    bool Written;
    bool ByNobody = false;
  } rows[] = {
      {"another user's FIFO in root's shared directory", true, Nobody, 0, false},
      {"another user's file in root's shared directory", false, Nobody, 0, false},
      {"root's own FIFO in another user's shared directory", true, 0, Nobody, true},
      {"the directory owner's FIFO there", true, Nobody, Nobody, true},
      {"the directory owner's file there", false, Nobody, Nobody, true},
      {"a third user's FIFO, for an ordinary user", true, Third, 0, false, true},
      {"a third user's file, for an ordinary user", false, Third, 0, false, true},
      {"the ordinary user's own file", false, Nobody, 0, true, true},
  };
  for (const auto &row : rows) {
    const ScratchDirectory scratch;
    ASSERT_EQ(chmod(".", 0755), 0);
    MakeShared("shared", row.DirectoryOwner);
    const char *name = "shared/out.tap";
    int reader = -1;
    if (row.Fifo)
      reader = FifoWithReader(name);
    else
      WriteFile(name, "old\r\n");
    ASSERT_EQ(chmod(name, 0666), 0); // so that only the rule can refuse it
    ASSERT_EQ(lchown(name, row.FileOwner, row.FileOwner), 0);
    const std::string expected = row.Written ? "" : "File access denied";
    if (row.ByNobody) {
      EXPECT_TRUE(testing::AsOrdinaryUser([&] { return WriteNew(name) == expected; }))
          << row.Case;
    } else {
      EXPECT_EQ(WriteNew(name), expected) << row.Case;
    }
    if (row.Fifo) {
      EXPECT_EQ(Received(reader), row.Written ? New : "") << row.Case;
      close(reader);
    } else {
      EXPECT_EQ(ReadFile(name), row.Written ? New : "old\r\n") << row.Case;
    }
    EXPECT_EQ(ListDirectory("shared").size(), 1u) << row.Case;
  }
}

// What another user puts at the name after the walk looked, just before a
// chosen call: another user's file at an empty name in root's shared
// directory just before the program takes the name (through an unnamed and
// through a named replacement) is refused and left as it is, with nothing
// else left beside it; a FIFO put in place of the one the walk found, just
// before that is opened, is not the one looked at and receives nothing.
TEST_F(SharedDirectory, WhatIsPlantedAtAChosenCallIsCheckedThere) {
  const struct {
    const char *Case;
    const char *Call;
    bool UnnamedFiles;
    bool Fifo;
    std::string Error;
  } rows[] = {
      {"another user's file, as the unnamed program is linked", "LinkAt", true, false,
       "File access denied"},
      {"another user's file, as the named program is renamed", "RenameAt", false, false,
       "File access denied"},
      {"another FIFO, as the FIFO is opened for writing", "OpenAt", true, true, "I/O error 32"},
  };
  const std::string name = std::string("shared/") + ProgramFile::FileName;
  for (const auto &row : rows) {
    const ScratchDirectory scratch;
    ASSERT_EQ(chmod(".", 0755), 0);
    // A FIFO can be swapped only where the directory is the planter's.
    MakeShared("shared", row.Fifo ? Nobody : 0);
    int reader = row.Fifo ? FifoWithReader(name.c_str()) : -1;
    const SystemCalls base = row.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
    FaultPlan plan{base, 0, 0, {}, row.Call};
    // The FIFO's opening for writing is the run's last OpenAt; the name is
    // taken by the first LinkAt or RenameAt.
    if (row.Fifo) {
      FaultPlan counted{base, 0, 0, {}, row.Call};
      ASSERT_EQ(WriteNewFollowing(counted, name), "") << row.Case;
      ASSERT_EQ(Received(reader), New) << row.Case;
      for (const testing::MadeCall &call : counted.Made)
        plan.ActAt += call.Name == row.Call ? 1 : 0;
    } else {
      plan.ActAt = 1;
    }
    int plantedReader = -1;
    plan.Act = [&] {
      if (row.Fifo) {
        plantedReader = FifoWithReader("shared/planted");
      } else {
        WriteFile("shared/planted", "(planted)\r\n");
        ASSERT_EQ(chmod("shared/planted", 0666), 0);
      }
      GiveNobody("shared/planted");
      ASSERT_EQ(rename("shared/planted", name.c_str()), 0);
    };
    const std::string error = WriteNewFollowing(plan, name);
    EXPECT_EQ(error, row.Error) << row.Case;
    if (row.Fifo) {
      EXPECT_EQ(Received(plantedReader), "") << row.Case;
      EXPECT_EQ(Received(reader), "") << row.Case;
      close(plantedReader);
      close(reader);
      EXPECT_EQ(ListDirectory("shared").size(), 1u) << row.Case;
    } else {
      EXPECT_EQ(ListDirectory("shared"),
                (DirectoryListing{{ProgramFile::FileName, "(planted)\r\n"}}))
          << row.Case;
    }
  }
}

// Another user's process, named through /proc (a process that changed its
// user leaves its directories there to root, so their owner tells nothing):
// the superuser follows none of its descriptors, neither to its pipe nor to
// a file of root's that it holds; a process of root's own is followed.
TEST_F(SharedDirectory, AnotherUsersProcessesDescriptorsAreNotFollowed) {
  const ScratchDirectory scratch;
  WriteFile("root.tap", "old\r\n");
  for (const bool ordinaryUser : {true, false}) {
    int ends[2];
    int ready[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(pipe(ready), 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    const int held = open("root.tap", O_RDONLY);
    const pid_t holder = fork();
    if (holder == 0) {
      if (ordinaryUser && (setgid(Nobody) != 0 || setuid(Nobody) != 0))
        _exit(1);
      if (write(ready[1], "r", 1) != 1)
        _exit(1);
      for (;;)
        pause();
    }
    close(ends[1]);
    close(held);
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    const std::string descriptors = "/proc/" + std::to_string(holder) + "/fd/";
    const std::string refused = ordinaryUser ? "File access denied" : "";
    EXPECT_EQ(WriteNew(descriptors + std::to_string(ends[1])), refused) << ordinaryUser;
    EXPECT_EQ(WriteNew(descriptors + std::to_string(held)), refused) << ordinaryUser;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(Received(ends[0]), ordinaryUser ? "" : New) << ordinaryUser;
    close(ends[0]);
    EXPECT_EQ(ReadFile("root.tap"), ordinaryUser ? "old\r\n" : New) << ordinaryUser;
  }
}

} // namespace
} // namespace korvane
