// SPDX-License-Identifier: GPL-3.0-or-later
// The file promise at the edges: odd targets, owners, links, leftovers, two
// runs at once and killed runs.
#include "files/output_file.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <optional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#include "files/free_space.h"
#include "files/in_out_error.h"
#include "files/text_file.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/lock_holder.h"
#include "tests/ordinary_user.h"
#include "tests/scratch_directory.h"
#include "tests/small_disk.h"
#include "tests/system_call_faults.h"
#include "tests/unfinished_file.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryListing;
using testing::ListDirectory;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

constexpr const char *Old = "old\r\n";
constexpr const char *New = "new\r\n";

// Writes "new\r\n" as a whole file of that name; the error text, "" when
// none.
std::string WriteNew(const std::string &name) {
  return testing::ErrorTextOf<InOutError>([&] {
    TextFile file(name.c_str());
    file.Write(New, 5);
    file.Close();
  });
}

ino_t InodeOf(const char *name) {
  struct stat status {};
  stat(name, &status);
  return status.st_ino;
}

// A directory that everyone may write and only owners may rename in, as
// /tmp.
void MakeShared(const char *directory) {
  fs::create_directory(directory);
  chmod(directory, 01777);
}

// Who writes: the test's user, an ordinary user among root's files, or root
// among an ordinary user's (rows of the last two need root to prepare).
enum class Writer { TestUser, OrdinaryUser, Root };

struct OddTarget {
  const char *Name;
  std::function<void()> Prepare;
  std::function<bool()> WritesAsExpected;
  Writer Who;
};

// Each row prepares the scratch directory as root (or the test's user) and
// then checks, as an ordinary user where that matters, what a write does.
const OddTarget OddTargets[] = {
    {"another user's writable file, written in place with its owner",
     [] {
       MakeShared("shared");
       WriteFile("shared/out.txt", Old);
       chmod("shared/out.txt", 0666);
     },
     [] {
       const ino_t before = InodeOf("shared/out.txt");
       return WriteNew("shared/out.txt").empty() && ReadFile("shared/out.txt") == New &&
              InodeOf("shared/out.txt") == before;
     },
     Writer::OrdinaryUser},
    {"another user's file in place, cancelled: the old bytes come back",
     [] {
       MakeShared("shared");
       WriteFile("shared/out.txt", std::string(5000, 'o'));
       chmod("shared/out.txt", 0666);
     },
     [] {
       {
         TextFile file("shared/out.txt");
         file.Write(std::string(3000, 'n').data(), 3000);
       }
       return ReadFile("shared/out.txt") == std::string(5000, 'o');
     },
     Writer::OrdinaryUser},
    {"read-only file",
     [] {
       WriteFile("out.txt", Old);
       chmod("out.txt", 0444);
     },
     [] { return WriteNew("out.txt") == "File access denied" && ReadFile("out.txt") == Old; },
     Writer::TestUser},
    {"file of two hard links, written in place under both",
     [] {
       WriteFile("out.txt", Old);
       fs::create_hard_link("out.txt", "other.txt");
     },
     [] {
       return WriteNew("out.txt").empty() && ReadFile("out.txt") == New &&
              ReadFile("other.txt") == New && fs::hard_link_count("out.txt") == 2;
     },
     Writer::TestUser},
    {"link planted by another user in a shared directory",
     [] {
       MakeShared("shared");
       WriteFile("secret.conf", Old);
       chmod("secret.conf", 0600);
       fs::create_symlink(fs::absolute("secret.conf"), "shared/out.txt");
       ASSERT_EQ(lchown("shared/out.txt", testing::Nobody, testing::Nobody), 0);
     },
     [] {
       return WriteNew("shared/out.txt") == "File access denied" &&
              ReadFile("secret.conf") == Old && fs::is_symlink("shared/out.txt");
     },
     Writer::Root},
    {"link planted by another user in a shared directory on the way to the file",
     [] {
       MakeShared("shared");
       fs::create_directory("private");
       WriteFile("private/out.txt", Old);
       fs::create_symlink(fs::absolute("private"), "shared/way");
       ASSERT_EQ(lchown("shared/way", testing::Nobody, testing::Nobody), 0);
     },
     [] {
       return WriteNew("shared/way/out.txt") == "File access denied" &&
              WriteNew("shared/./way/../way/out.txt") == "File access denied" &&
              ReadFile("private/out.txt") == Old;
     },
     Writer::Root},
    {"the writer's own link in a shared directory on the way to the file",
     [] {
       MakeShared("shared");
       fs::create_directory("mine");
       fs::create_symlink("../mine", "shared/way");
     },
     [] { return WriteNew("shared/way/out.txt").empty() && ReadFile("mine/out.txt") == New; },
     Writer::TestUser},
    {"the shared directory's owner's link there, followed",
     [] {
       MakeShared("shared");
       ASSERT_EQ(chown("shared", testing::Nobody, testing::Nobody), 0);
       WriteFile("target.txt", Old);
       fs::create_symlink(fs::absolute("target.txt"), "shared/out.txt");
       ASSERT_EQ(lchown("shared/out.txt", testing::Nobody, testing::Nobody), 0);
     },
     [] { return WriteNew("shared/out.txt").empty() && ReadFile("target.txt") == New; },
     Writer::Root},
    {"a file that only its group may write, no read-only file",
     [] {
       WriteFile("out.txt", Old);
       chmod("out.txt", 0060);
     },
     [] { return WriteNew("out.txt").empty() && ReadFile("out.txt") == New; }, Writer::Root},
    {"a relative link, read from its own directory",
     [] {
       fs::create_directory("sub");
       WriteFile("sub/target.txt", Old);
       fs::create_symlink("target.txt", "sub/out.txt");
     },
     [] {
       return WriteNew("sub/out.txt").empty() && ReadFile("sub/target.txt") == New &&
              fs::is_symlink("sub/out.txt") && !fs::exists("target.txt");
     },
     Writer::TestUser},
    {"the runner's own file of another group, replaced with its group",
     [] {
       WriteFile("out.txt", Old);
       ASSERT_EQ(chown("out.txt", geteuid(), testing::Nobody), 0);
     },
     [] {
       struct stat written {};
       return WriteNew("out.txt").empty() && ReadFile("out.txt") == New &&
              stat("out.txt", &written) == 0 && written.st_gid == testing::Nobody &&
              written.st_uid == geteuid();
     },
     Writer::Root},
    {"empty name", [] {},
     [] { return WriteNew("") == "Invalid filename" && ListDirectory().empty(); },
     Writer::TestUser},
    {"name of 255 bytes", [] {},
     [] {
       const std::string name(255, 'n');
       return WriteNew(name).empty() && ListDirectory() == DirectoryListing{{name, New}};
     },
     Writer::TestUser},
};

TEST(OutputFile, OddTargets) {
  for (const OddTarget &row : OddTargets) {
    if (row.Who != Writer::TestUser && geteuid() != 0)
      continue;
    ScratchDirectory scratch;
    chmod(".", 0755);
    row.Prepare();
    EXPECT_TRUE(row.Who == Writer::OrdinaryUser ? testing::AsOrdinaryUser(row.WritesAsExpected)
                                                : row.WritesAsExpected())
        << row.Name;
  }
}

// Giving a file another owner drops its file capability; the superuser's
// replacement of another user's program with one keeps it all the same.
TEST(OutputFile, AnotherUsersFileKeepsItsCapability) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only the superuser gives files capabilities and owners";
  ScratchDirectory scratch;
  WriteFile("out.txt", Old);
  ASSERT_EQ(chown("out.txt", testing::Nobody, testing::Nobody), 0);
  vfs_cap_data capability{};
  capability.magic_etc = VFS_CAP_REVISION_2;
  capability.data[0].permitted = 1u << CAP_NET_BIND_SERVICE;
  if (setxattr("out.txt", "security.capability", &capability, XATTR_CAPS_SZ_2, 0) != 0)
    GTEST_SKIP() << "this file system keeps no capabilities";
  EXPECT_EQ(WriteNew("out.txt"), "");
  EXPECT_EQ(ReadFile("out.txt"), New);
  vfs_cap_data kept{};
  EXPECT_EQ(getxattr("out.txt", "security.capability", &kept, sizeof kept),
            static_cast<ssize_t>(XATTR_CAPS_SZ_2));
  EXPECT_EQ(kept.data[0].permitted, capability.data[0].permitted);
  struct stat written {};
  ASSERT_EQ(stat("out.txt", &written), 0);
  EXPECT_EQ(written.st_uid, testing::Nobody);
}

// Another process's descriptor, named through /proc, is what the kernel
// finds there: its pipe is written, its file is replaced at the name it
// has, and a file it holds after it was removed is not found, nor made anew
// under the link's text ("... (deleted)").
TEST(OutputFile, AnotherProcessesDescriptorIsWhatTheKernelFindsThere) {
  ScratchDirectory scratch;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[0], F_SETFL, O_NONBLOCK); // nothing written must not hang the test
  WriteFile("held.tap", Old);
  WriteFile("gone.tap", Old);
  const int held = open("held.tap", O_RDONLY);
  const int gone = open("gone.tap", O_RDONLY);
  ASSERT_EQ(unlink("gone.tap"), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    for (;;)
      pause();
  }
  close(ends[1]);
  close(held);
  close(gone);
  const std::string descriptors = "/proc/" + std::to_string(holder) + "/fd/";
  EXPECT_EQ(WriteNew(descriptors + std::to_string(ends[1])), "");
  char got[16] = {};
  EXPECT_EQ(read(ends[0], got, sizeof got), 5);
  EXPECT_STREQ(got, New);
  EXPECT_EQ(WriteNew(descriptors + std::to_string(gone)), "File not found");
  EXPECT_EQ(WriteNew(descriptors + std::to_string(held)), "");
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ends[0]);
  EXPECT_EQ(ListDirectory(), (DirectoryListing{{"held.tap", New}}));
}

// Through an unnamed file and through a hidden named one.
TEST(OutputFile, UnderAMaskThatForbidsWritingANewFileIsStillWritten) {
  for (const bool unnamed : {true, false}) {
    ScratchDirectory scratch;
    const testing::CallsInUse calls(unnamed ? LibraryCalls() : testing::WithoutUnnamedFiles());
    const mode_t previous = umask(0222);
    const std::string error = WriteNew("out.txt");
    umask(previous);
    EXPECT_EQ(error, "") << unnamed;
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{"out.txt", New}})) << unnamed;
    EXPECT_EQ(fs::status("out.txt").permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read)
        << unnamed;
  }
}

// A new file is readable and writable by all, less what the umask takes
// away, through an unnamed file and through a hidden named one.
TEST(OutputFile, NewFileTakesTheModeTheUmaskLeaves) {
  const struct {
    mode_t Umask;
    mode_t Mode;
  } rows[] = {{0, 0666},   {002, 0664}, {007, 0660}, {022, 0644},
              {027, 0640}, {077, 0600}, {0266, 0400}};
  for (const bool unnamed : {true, false}) {
    for (const auto &row : rows) {
      ScratchDirectory scratch;
      const testing::CallsInUse calls(unnamed ? LibraryCalls() : testing::WithoutUnnamedFiles());
      const mode_t previous = umask(row.Umask);
      const std::string error = WriteNew("out.txt");
      umask(previous);
      EXPECT_EQ(error, "") << unnamed;
      struct stat written {};
      ASSERT_EQ(stat("out.txt", &written), 0);
      EXPECT_EQ(written.st_mode & 07777, row.Mode) << std::oct << row.Umask << " " << unnamed;
    }
  }
}

// A disk mounted read-only refuses a new file and an old one alike, as
// access denied, and the old file stays as it was.
TEST(OutputFile, ReadOnlyDiskIsAccessDenied) {
  for (const bool old : {false, true}) {
    ScratchDirectory scratch;
    testing::SmallDisk disk("disk", 256);
    if (!disk.Mounted())
      GTEST_SKIP() << "no file system can be mounted here (the superuser mounts one)";
    if (old)
      WriteFile("disk/out.txt", Old);
    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_EQ(WriteNew("disk/out.txt"), "File access denied") << old;
    EXPECT_EQ(ListDirectory("disk"),
              old ? (DirectoryListing{{"out.txt", Old}}) : DirectoryListing{})
        << old;
  }
}

// The kernel's memory devices take any number of runs at once, unlocked;
// a pipe that one run writes is still refused to a second.
TEST(OutputFile, OnlyMemoryDevicesAreWrittenByRunsAtOnce) {
  EXPECT_NO_THROW({
    const OutputFile first("/dev/null");
    const OutputFile second("/dev/null");
  });
  ScratchDirectory scratch;
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  const int reader = open("pipe", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_NE(reader, -1);
  {
    const OutputFile first("pipe");
    EXPECT_EQ(testing::ErrorTextOf<InOutError>([] { OutputFile second("pipe"); }),
              "I/O error 32");
  }
  close(reader);
}

// Runs the write in a child whose standard output is `output`; true when
// it succeeded.
bool WriteNewToStandardOutput(int output, const char *name) {
  const pid_t child = fork();
  if (child == 0) {
    dup2(output, STDOUT_FILENO);
    _exit(WriteNew(name).empty() ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(OutputFile, StandardOutputIsWrittenWhereItStands) {
  ScratchDirectory scratch;
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_TRUE(WriteNewToStandardOutput(pipe_ends[1], "/dev/stdout"));
  close(pipe_ends[1]);
  char got[16] = {};
  EXPECT_EQ(read(pipe_ends[0], got, sizeof got), 5);
  EXPECT_STREQ(got, New);
  close(pipe_ends[0]);

  for (const char *name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1", "/dev//fd/1",
                           "/proc/self/../self/fd/1", "/proc/thread-self/fd/1"}) {
    WriteFile("log.txt", "log\n");
    const int appended = open("log.txt", O_WRONLY | O_APPEND);
    EXPECT_TRUE(WriteNewToStandardOutput(appended, name)) << name;
    close(appended);
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{"log.txt", std::string("log\n") + New}})) << name;
  }
  // The kernel names descriptor 1 "1" only: "01" and "001" are no names of
  // it, and are refused as the kernel refuses them, the stream untouched.
  for (const char *name : {"/proc/self/fd/01", "/proc/self/fd/001"}) {
    WriteFile("log.txt", "log\n");
    const int appended = open("log.txt", O_WRONLY | O_APPEND);
    EXPECT_FALSE(WriteNewToStandardOutput(appended, name)) << name;
    close(appended);
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{"log.txt", "log\n"}})) << name;
  }
}

TEST(OutputFile, SpaceOfStreamsAndFileSystemsWithoutBlocksIsNotMeasured) {
  for (const char *name : {"/dev/stdout", "/dev/null", "/proc/self/status", "/proc/new.tap"})
    EXPECT_EQ(SpaceForFile(name), UnknownSpace) << name;
  ScratchDirectory scratch;
  EXPECT_NE(SpaceForFile("out.txt"), UnknownSpace);
}

// The superuser may fill the blocks a file system keeps back for it; anyone
// else only what is left to all.
TEST(OutputFile, SpaceCountsOnlyTheBlocksTheWriterMayFill) {
  ScratchDirectory scratch;
  chmod(".", 0755);
  SystemCalls calls = LibraryCalls();
  calls.FileSystemStatus = [](const char *path, struct statvfs *status) {
    const int result = statvfs(path, status);
    status->f_frsize = 4096;
    status->f_blocks = 2000;
    status->f_bfree = 1000;
    status->f_bavail = 100;
    return result;
  };
  const testing::CallsInUse reserved(calls);
  if (geteuid() != 0) {
    EXPECT_EQ(SpaceForFile("out.txt"), 100u * 4096);
    return;
  }
  EXPECT_EQ(SpaceForFile("out.txt"), 1000u * 4096);
  EXPECT_TRUE(testing::AsOrdinaryUser([] { return SpaceForFile("out.txt") == 100u * 4096; }));
}

// Where the file system has no unnamed files, a replacement has a name for
// a while; what a killed run leaves there goes at the next run, and nothing
// else: not a running writer's, not another user's, not one under a lock.
// The superuser's replacement of another user's file stays the superuser's
// until it takes the name, so its leftover goes too.
TEST(OutputFile, NextRunRemovesOnlyThisUsersAbandonedReplacements) {
  ScratchDirectory scratch;
  const testing::CallsInUse named(testing::WithoutUnnamedFiles());
  WriteFile("out.txt", Old);
  if (geteuid() == 0) {
    ASSERT_EQ(chown("out.txt", testing::Nobody, testing::Nobody), 0);
  }
  const pid_t killed = fork();
  if (killed == 0) {
    TextFile file("out.txt");
    file.Write(std::string(1000, 'k').data(), 1000);
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_EQ(ListDirectory().size(), 2u);
  const std::string dead = ".korvane." + std::to_string(killed) + ".";
  WriteFile(dead + "0123456789ab", "another user's\r\n");
  WriteFile(dead + "ba9876543210", "under a lock\r\n");
  WriteFile(".korvane." + std::to_string(getpid()) + ".0123456789ab", "running\r\n");
  WriteFile(dead + "notours", "other name\r\n");
  if (geteuid() == 0) {
    ASSERT_EQ(chown((dead + "0123456789ab").c_str(), testing::Nobody, testing::Nobody), 0);
  }
  const testing::LockHolder locked((dead + "ba9876543210").c_str(), testing::LockKind::PosixRead);
  ASSERT_TRUE(locked.Holding());
  EXPECT_EQ(WriteNew("out.txt"), "");
  DirectoryListing expected{
      {"out.txt", New},
      {dead + "ba9876543210", "under a lock\r\n"},
      {".korvane." + std::to_string(getpid()) + ".0123456789ab", "running\r\n"},
      {dead + "notours", "other name\r\n"}};
  if (geteuid() == 0)
    expected[dead + "0123456789ab"] = "another user's\r\n";
  EXPECT_EQ(ListDirectory(), expected);
  struct stat written {};
  ASSERT_EQ(stat("out.txt", &written), 0);
  EXPECT_EQ(written.st_uid, geteuid() == 0 ? testing::Nobody : geteuid());
}

// A replacement of an old file gets a hidden name at the commit: linked
// there, exchanged with the old file, and the old file removed from it. A
// run killed after the link (before the exchange) or after the exchange
// (before the removal) leaves a whole file under that name; the next run
// removes it, unnamed files or not.
TEST(OutputFile, NextRunRemovesWhatAKillAtTheCommitLeft) {
  struct Case {
    const char *killedAt;
    SystemCalls calls;
  };
  SystemCalls beforeExchange = LibraryCalls();
  beforeExchange.RenameAt = [](int, const char *, int, const char *, unsigned) -> int {
    _exit(9);
  };
  SystemCalls beforeRemoval = LibraryCalls();
  beforeRemoval.UnlinkAt = [](int directory, const char *path, int flags) {
    if (std::string_view(path).starts_with(".korvane."))
      _exit(9);
    return unlinkat(directory, path, flags);
  };
  for (const Case &killed : {Case{"before the exchange", beforeExchange},
                             Case{"before the old file's removal", beforeRemoval}}) {
    ScratchDirectory scratch;
    WriteFile("out.txt", Old);
    const pid_t run = fork();
    if (run == 0) {
      const testing::CallsInUse dying(killed.calls);
      WriteNew("out.txt");
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    ASSERT_EQ(WEXITSTATUS(status), 9) << killed.killedAt;
    ASSERT_EQ(ListDirectory().size(), 2u) << killed.killedAt;
    EXPECT_EQ(WriteNew("out.txt"), "");
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{"out.txt", New}})) << killed.killedAt;
  }
}

// A run killed at any moment before its commit leaves the directory as it
// was, where the file system has unnamed files.
TEST(OutputFile, KilledRunLeavesNothingBehind) {
  ScratchDirectory scratch;
  std::mt19937 random(20261215);
  for (const bool oldFile : {false, true, false, true}) {
    if (oldFile)
      WriteFile("out.txt", Old);
    const DirectoryListing before = ListDirectory();
    const pid_t child = fork();
    if (child == 0) {
      TextFile file("out.txt");
      const std::string line(100, 'x');
      for (int i = 0; i < 100000; ++i)
        file.Write(line.data(), line.size());
      file.Close();
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A kill that came after the commit (the run is quick) finds the whole
    // new file; any earlier one finds the directory as it was.
    const DirectoryListing whole{{"out.txt", std::string(100 * 100000, 'x')}};
    if (WIFSIGNALED(status)) {
      const DirectoryListing left = ListDirectory();
      EXPECT_TRUE(left == before || left == whole);
    }
    fs::remove("out.txt");
  }
}

// Two runs with no file at first: the second finishes while the first still
// writes; both end whole, the later one's file last.
TEST(OutputFile, TwoRunsIntoANewNameBothEndWhole) {
  ScratchDirectory scratch;
  TextFile first("out.txt");
  first.Write("first\r\n", 7);
  EXPECT_EQ(WriteNew("out.txt"), "");
  EXPECT_EQ(ReadFile("out.txt"), New);
  first.Close();
  EXPECT_EQ(ListDirectory(), (DirectoryListing{{"out.txt", "first\r\n"}}));
}

// A file that another program puts at the name during the run is checked as
// an old file is before it is replaced.
TEST(OutputFile, FileThatAppearsDuringTheRunIsCheckedBeforeItIsReplaced) {
  ScratchDirectory scratch;
  const struct {
    const char *Name;
    bool ReadOnly;
    bool Locked;
    const char *Error;
  } rows[] = {{"writable", false, false, ""},
              {"read-only", true, false, "File access denied"},
              {"locked", false, true, "I/O error 32"}};
  for (const auto &row : rows)
    for (const bool oldFile : {false, true}) {
      fs::remove("out.txt");
      if (oldFile)
        WriteFile("out.txt", Old);
      TextFile file("out.txt");
      file.Write(New, 5);
      WriteFile("editor.txt", "someone else's\r\n");
      if (row.ReadOnly)
        chmod("editor.txt", 0444);
      fs::rename("editor.txt", "out.txt");
      std::optional<testing::LockHolder> holder;
      if (row.Locked)
        holder.emplace("out.txt", testing::LockKind::FlockShared);
      const std::string error = testing::ErrorTextOf<InOutError>([&] { file.Close(); });
      EXPECT_EQ(error, row.Error) << row.Name << oldFile;
      EXPECT_EQ(ReadFile("out.txt"), *row.Error == '\0' ? New : "someone else's\r\n")
          << row.Name << oldFile;
    }
}

// A lost display ends the program through exit(): the files still being
// written are left as they were.
TEST(OutputFile, AbandoningUnfinishedFilesPutsThemBack) {
  ScratchDirectory scratch;
  WriteFile("in-place.txt", Old);
  fs::create_hard_link("in-place.txt", "second-name.txt");
  WriteFile("replaced.txt", Old);
  const pid_t child = fork();
  if (child == 0) {
    std::atexit(AbandonUnfinishedFiles);
    TextFile inPlace("in-place.txt");
    TextFile replaced("replaced.txt");
    inPlace.Write(std::string(1000, 'n').data(), 1000);
    replaced.Write(std::string(1000, 'n').data(), 1000);
    std::exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(
      ListDirectory(),
      (DirectoryListing{{"in-place.txt", Old}, {"second-name.txt", Old}, {"replaced.txt", Old}}));
}

} // namespace
} // namespace korvane
