// SPDX-License-Identifier: GPL-3.0-or-later
// Writing in place through a rollback journal: a run cut off at any call or
// by any signal leaves, once the next start has rolled back, the old
// program or the whole new one and nothing else; a live run's journal, a
// torn one and one whose file is gone are told apart.
#include "files/rollback_journal.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "cli/process_signals.h"
#include "files/in_out_error.h"
#include "files/text_file.h"
#include "tests/directory_listing.h"
#include "tests/scratch_directory.h"
#include "tests/state_directory.h"
#include "tests/system_call_faults.h"
#include "tests/unnamed_copy.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryListing;
using testing::ListDirectory;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::StateDirectory;
using testing::WriteFile;

constexpr const char *Name = "quelm.tap";
constexpr const char *SecondName = "second-name.tap";

// A file of two names, which is written in place.
void PutInPlaceFile(const std::string &old) {
  fs::remove(SecondName);
  WriteFile(Name, old);
  fs::create_hard_link(Name, SecondName);
}

void WriteProgram(const std::string &program) {
  TextFile file(Name);
  file.Write(program.data(), program.size());
  file.Close();
}

// How the child process ended: its exit status, or 128 + its signal.
int EndOf(pid_t child) {
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// After the next start, the old program or the whole new one under both
// names, and nothing else in the directory or the state directory.
void ExpectOldOrNew(const StateDirectory &state, const std::string &old, const std::string &program,
                    const std::string &where) {
  RollBackCutOffRuns();
  const DirectoryListing left = ListDirectory();
  ASSERT_EQ(left.size(), 2u) << where;
  const std::string &bytes = left.at(Name);
  EXPECT_TRUE(bytes == old || bytes == program) << where << ": neither program";
  EXPECT_TRUE(left.at(SecondName) == bytes) << where;
  EXPECT_EQ(state.Journals(), DirectoryListing{}) << where;
}

// A run that ends at its N-th call of the file layer (or of the calls of
// one name), as a kill ends it, for every N until a run goes through: every
// call of small programs, and the commit's calls of programs of several
// blocks, the new one longer and shorter than the old.
TEST(RollbackJournal, AKillAtAnyCallLeavesTheOldProgramOrTheWholeNewOne) {
  const ScratchDirectory scratch;
  const StateDirectory state;
  const struct {
    std::size_t Old;
    std::size_t New;
    const char *Only;
  } rows[] = {{5000, 3000, ""},
              {3000, 5000, ""},
              {1'500'000, 2'600'000, "WriteAt"},
              {2'600'000, 1'500'000, "WriteAt"},
              {2'600'000, 1'500'000, "Sync"},
              {2'600'000, 1'500'000, "Truncate"},
              {2'600'000, 1'500'000, "RenameAt"},
              {2'600'000, 1'500'000, "UnlinkAt"}};
  for (const auto &row : rows) {
    const std::string old(row.Old, 'o');
    const std::string program(row.New, 'n');
    int at = 1;
    for (;; ++at) {
      const std::string where = std::to_string(row.Old) + " to " + std::to_string(row.New) +
                                ", ended at call " + std::to_string(at) + " " + row.Only;
      PutInPlaceFile(old);
      const pid_t child = fork();
      if (child == 0) {
        testing::FaultPlan plan{LibraryCalls(), at, 0, {}, row.Only};
        plan.Ends = true;
        const testing::CallsInUse ending(testing::CallsFollowing(plan));
        WriteProgram(program);
        _exit(0);
      }
      const int end = EndOf(child);
      ASSERT_TRUE(end == 0 || end == testing::FaultPlan::EndStatus) << where << ": " << end;
      ExpectOldOrNew(state, old, program, where);
      if (end == 0) {
        EXPECT_TRUE(ReadFile(Name) == program) << where;
        break;
      }
    }
    // Every 128-byte write and the commit's calls after them; of one name,
    // at least one.
    EXPECT_GT(at, *row.Only == '\0' ? static_cast<int>(row.New / 128) : 1) << row.Only;
  }
}

// The file layer's calls, but the first write over the file named Name
// (after which the file holds a mix of both programs) raises the signal.
struct SignalDuringTheCopy {
  static inline int Signal = 0;
  static inline ino_t Inode = 0;

  static SystemCalls Calls(int signal) {
    Signal = signal;
    struct stat target {};
    stat(Name, &target);
    Inode = target.st_ino;
    SystemCalls calls = LibraryCalls();
    calls.WriteAt = [](int descriptor, const void *bytes, size_t length, off_t offset) {
      const ssize_t written = pwrite(descriptor, bytes, length, offset);
      struct stat status {};
      if (Signal != 0 && fstat(descriptor, &status) == 0 && status.st_ino == Inode) {
        raise(std::exchange(Signal, 0));
      }
      return written;
    };
    return calls;
  }
};

// Every signal that ends a process, the ones Korvane catches to stop a run
// and those it leaves at their default (an abort(), a fault), sent while
// the new program goes over the old one, with the dispositions of the
// command line: a caught one lets the commit finish first, any other ends
// the run at once, with a journal left for the next start.
TEST(RollbackJournal, EverySignalDuringTheCopyLeavesTheOldProgramOrTheWholeNewOne) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const ScratchDirectory scratch;
  const StateDirectory state;
  const std::string old(1'500'000, 'o');
  const std::string program(2'600'000, 'n');
  // Caught or ignored: the run goes on to its end; any other kills it.
  const struct {
    int Signal;
    bool Kills;
  } rows[] = {{SIGINT, false},    {SIGTERM, false}, {SIGHUP, false},  {SIGQUIT, false},
              {SIGALRM, false},   {SIGUSR1, false}, {SIGUSR2, false}, {SIGXCPU, false},
              {SIGVTALRM, false}, {SIGPROF, false}, {SIGPWR, false},  {SIGRTMIN, false},
              {SIGPIPE, false},   {SIGXFSZ, false}, {SIGILL, true},   {SIGTRAP, true},
              {SIGABRT, true},    {SIGBUS, true},   {SIGFPE, true},   {SIGSEGV, true},
              {SIGIO, true},      {SIGSYS, true}};
  for (const auto &row : rows) {
    const std::string where = strsignal(row.Signal);
    PutInPlaceFile(old);
    const pid_t child = fork();
    if (child == 0) {
      IgnoreWriteSignals();
      CatchCancelSignals();
      const testing::CallsInUse signalling(SignalDuringTheCopy::Calls(row.Signal));
      WriteProgram(program);
      _exit(0);
    }
    EXPECT_EQ(EndOf(child), row.Kills ? 128 + row.Signal : 0) << where;
    ExpectOldOrNew(state, old, program, where);
    EXPECT_TRUE(ReadFile(Name) == (row.Kills ? old : program)) << where;
  }
}

// A journal made as a run makes it, the file then half written over; the
// journal is left hot when the object goes, as by a run that was killed.
struct CutOffRun {
  explicit CutOffRun(const std::string &old) {
    PutInPlaceFile(old);
    const int file = open(Name, O_RDWR | O_CLOEXEC);
    const int program = testing::UnnamedCopy("mixed\r\n");
    {
      const RollbackJournal journal(file, fs::absolute(Name).string(), program);
      EXPECT_EQ(pwrite(file, "mixed", 5, 0), 5);
    }
    close(program);
    close(file);
  }
};

// A live run's journal is locked: a second start leaves it and its file as
// they are; once the run is gone, the next start rolls back.
TEST(RollbackJournal, ALiveRunsJournalIsLeftAlone) {
  const ScratchDirectory scratch;
  const StateDirectory state;
  PutInPlaceFile("old\r\n");
  const int file = open(Name, O_RDWR | O_CLOEXEC);
  const int program = testing::UnnamedCopy("new\r\n");
  std::optional<RollbackJournal> journal;
  journal.emplace(file, fs::absolute(Name).string(), program);
  close(program);
  ASSERT_EQ(pwrite(file, "new", 3, 0), 3);
  EXPECT_EQ(RollBackCutOffRuns(), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(Name), "new\r\n");
  EXPECT_EQ(state.Journals().size(), 1u);
  journal.reset();
  close(file);
  EXPECT_EQ(RollBackCutOffRuns(), std::vector<std::string>{fs::absolute(Name).string()});
  EXPECT_EQ(ReadFile(Name), "old\r\n");
  EXPECT_EQ(state.Journals(), DirectoryListing{});
}

// The only journal in the state directory.
fs::path TheJournal(const StateDirectory &state) {
  return fs::directory_iterator(state.Path() / "korvane")->path();
}

// A hot journal is rolled back only when it is whole, its file is still
// the file it was made for, and no other program holds that file; a torn
// one, or one whose file is gone, goes without a file touched; one whose
// file is held stays for a later start.
TEST(RollbackJournal, OnlyAWholeJournalOfTheSameFreeFileIsRolledBack) {
  const ScratchDirectory scratch;
  const StateDirectory state;
  struct Row {
    const char *Case;
    std::function<void()> Change;
    const char *Left; // in quelm.tap after the start (null: in its second name)
    bool RolledBack;
  };
  const Row rows[] = {
      {"whole, the same file", [] {}, "old\r\n", true},
      {"torn: a byte of the old ones changed",
       [&] {
         const int journal = open(TheJournal(state).c_str(), O_RDWR);
         EXPECT_EQ(pwrite(journal, "O", 1, fs::file_size(TheJournal(state)) - 1), 1);
         close(journal);
       },
       "mixed", false},
      {"torn: cut short",
       [&] { fs::resize_file(TheJournal(state), fs::file_size(TheJournal(state)) - 1); }, "mixed",
       false},
      {"torn: still under its temporary name",
       [&] {
         const fs::path journal = TheJournal(state);
         fs::rename(journal, journal.string() + "-new");
       },
       "mixed", false},
      {"the file replaced by another of its name",
       [] {
         fs::remove(Name);
         WriteFile(Name, "another\r\n");
       },
       "another\r\n", false},
      {"the file gone", [] { fs::remove(Name); }, nullptr, false},
      {"the same file, with another program's bytes in it now",
       [] {
         std::filesystem::resize_file(Name, 0);
         WriteFile(Name, "notes\r\n");
       },
       "notes", false},
      {"the file's name now a link to it",
       [] {
         fs::rename(Name, "moved.tap");
         fs::create_symlink("moved.tap", Name);
       },
       nullptr, false},
  };
  for (const Row &row : rows) {
    fs::remove("moved.tap");
    const CutOffRun cut("old\r\n");
    row.Change();
    const std::vector<std::string> told = RollBackCutOffRuns();
    EXPECT_EQ(told.size(), row.RolledBack ? 1u : 0u) << row.Case;
    if (row.Left != nullptr) {
      EXPECT_EQ(ReadFile(Name).substr(0, 5), std::string(row.Left).substr(0, 5)) << row.Case;
    } else {
      EXPECT_EQ(ReadFile(SecondName).substr(0, 5), "mixed") << row.Case;
    }
    EXPECT_EQ(state.Journals(), DirectoryListing{}) << row.Case;
    fs::remove(Name);
  }
}

// A file another program holds locked is not written into: its journal
// stays, for a start once the lock has gone.
TEST(RollbackJournal, AJournalWhoseFileIsHeldWaitsForALaterStart) {
  const ScratchDirectory scratch;
  const StateDirectory state;
  const CutOffRun cut("old\r\n");
  const int holder = open(Name, O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_SH), 0);
  EXPECT_EQ(RollBackCutOffRuns(), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(Name).substr(0, 5), "mixed");
  EXPECT_EQ(state.Journals().size(), 1u);
  close(holder);
  EXPECT_EQ(RollBackCutOffRuns().size(), 1u);
  EXPECT_EQ(ReadFile(Name), "old\r\n");
  EXPECT_EQ(state.Journals(), DirectoryListing{});
}

// A file whose directory is out of reach (its disk not mounted, here its
// directory moved away) may come back: its journal stays, and the start
// once it is back rolls back.
TEST(RollbackJournal, AJournalWhoseFileIsOutOfReachWaitsForItsReturn) {
  const ScratchDirectory scratch;
  const StateDirectory state;
  fs::create_directory("disk");
  fs::current_path("disk");
  const CutOffRun cut("old\r\n");
  fs::current_path(scratch.Path());
  fs::rename("disk", "unmounted");
  EXPECT_EQ(RollBackCutOffRuns(), std::vector<std::string>{});
  EXPECT_EQ(state.Journals().size(), 1u);
  fs::rename("unmounted", "disk");
  EXPECT_EQ(RollBackCutOffRuns(), std::vector<std::string>{fs::absolute("disk/quelm.tap").string()});
  EXPECT_EQ(ReadFile("disk/quelm.tap"), "old\r\n");
  EXPECT_EQ(state.Journals(), DirectoryListing{});
}

// Journals in a state directory that others may write could have been
// planted there: none is read, and no file written in place.
TEST(RollbackJournal, AStateDirectoryOthersMayWriteIsNotUsed) {
  const ScratchDirectory scratch;
  const StateDirectory state;
  const CutOffRun cut("old\r\n");
  fs::permissions(state.Path() / "korvane", fs::perms::group_write, fs::perm_options::add);
  EXPECT_EQ(RollBackCutOffRuns(), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(Name).substr(0, 5), "mixed");
  PutInPlaceFile("old\r\n");
  EXPECT_THROW(WriteProgram("new\r\n"), InOutError);
  EXPECT_EQ(ReadFile(Name), "old\r\n");
}

} // namespace
} // namespace korvane
