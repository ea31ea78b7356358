// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/text_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "files/in_out_error.h"
#include "tests/child_process.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/lock_holder.h"
#include "tests/ordinary_user.h"
#include "tests/scratch_directory.h"
#include "tests/soon.h"
#include "tests/system_call_faults.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::AnotherProcessCanLock;
using testing::ErrorTextOf;
using testing::ListDirectory;
using testing::LockHolder;
using testing::LockKind;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

constexpr LockKind AllLockKinds[] = {LockKind::FlockShared, LockKind::FlockExclusive,
                                     LockKind::PosixRead,   LockKind::PosixWrite,
                                     LockKind::OfdRead,     LockKind::OfdWrite};

// The writes handed to the operating system, by size, and the checks of
// the file's length ("stat"), in order.
std::vector<std::string> Made;

SystemCalls RecordingWritesAndChecks() {
  SystemCalls calls = LibraryCalls();
  calls.Write = [](int descriptor, const void *bytes, std::size_t length) {
    Made.push_back(std::to_string(length));
    return LibraryCalls().Write(descriptor, bytes, length);
  };
  calls.FileStatus = [](int descriptor, struct stat *status) {
    Made.push_back("stat");
    return LibraryCalls().FileStatus(descriptor, status);
  };
  return calls;
}

// Every write of a regular file is a full block but the last, and the last
// one goes out only on Close, after the file was checked: also when the
// text ends on a block's edge, and whatever the lengths handed over.
TEST(TextFile, HandsOverFullBlocksAndTheLastOneAfterTheCheckOnClose) {
  constexpr std::size_t Block = TextFile::BlockSize;
  const std::string FullBlock = std::to_string(Block);
  const struct {
    std::vector<std::size_t> Pieces;
    std::size_t FullBefore;
    std::string Last;
  } rows[] = {
      {{127, 1, 200, 50}, 0, "378"},       {{Block}, 0, FullBlock},
      {{Block - 5, 5, 1}, 1, "1"},         {{Block + 128, 128}, 1, "256"},
      {{Block * 2 + 127}, 2, "127"},       {{Block - 1, 2, Block}, 2, "1"},
  };
  for (const auto &row : rows) {
    ScratchDirectory scratch;
    Made.clear();
    const testing::CallsInUse recording(RecordingWritesAndChecks());
    TextFile file("out.txt");
    std::string expected;
    for (const std::size_t piece : row.Pieces) {
      const std::string text(piece, static_cast<char>('a' + expected.size() % 26));
      file.Write(text.data(), text.size());
      expected += text;
    }
    EXPECT_FALSE(fs::exists("out.txt"));
    file.Close();
    const auto lastCheck = std::find(Made.rbegin(), Made.rend(), "stat");
    ASSERT_NE(lastCheck, Made.rend());
    const std::vector<std::string> before(Made.begin(), lastCheck.base() - 1);
    const std::vector<std::string> after(lastCheck.base(), Made.end());
    EXPECT_EQ(std::count(before.begin(), before.end(), FullBlock),
              static_cast<std::ptrdiff_t>(row.FullBefore))
        << expected.size();
    EXPECT_EQ(before.size() - std::count(before.begin(), before.end(), "stat"), row.FullBefore)
        << expected.size();
    EXPECT_EQ(after, std::vector<std::string>{row.Last}) << expected.size();
    EXPECT_EQ(ReadFile("out.txt"), expected);
  }
}

// A long text goes out, in order, in full writes but the last: a regular
// file, which nobody sees before it is whole, in a few blocks; a stream,
// whose reader sees every write, in 128-byte pieces (a write the pipe has
// no room for is asked again).
TEST(TextFile, ARegularFileGetsFewLargeWritesAndAStreamSmallOnes) {
  const struct {
    const char *Case;
    bool Fifo;
    std::size_t Piece;
  } rows[] = {{"regular file", false, TextFile::BlockSize}, {"pipe", true, 128}};
  for (const auto &row : rows) {
    ScratchDirectory scratch;
    int reader = -1;
    if (row.Fifo) {
      ASSERT_EQ(mkfifo("out.txt", 0666), 0);
      reader = open("out.txt", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    std::string expected;
    std::string received;
    {
      Made.clear();
      const testing::CallsInUse recording(RecordingWritesAndChecks());
      TextFile file("out.txt");
      // Reads once the writer is there, so the end of the file is its close.
      std::thread readAll([&] {
        char chunk[4096];
        for (ssize_t got; reader != -1 && (got = read(reader, chunk, sizeof chunk)) != 0;)
          if (got > 0)
            received.append(chunk, static_cast<std::size_t>(got));
          else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      for (int line = 0; expected.size() < 3'000'000; ++line) {
        const std::string text =
            "X" + std::to_string(line) + " Y" + std::to_string(line * 7) + "\r\n";
        file.Write(text.data(), text.size());
        expected += text;
      }
      file.Close();
      readAll.join();
    }
    if (reader != -1)
      close(reader);
    EXPECT_TRUE((row.Fifo ? received : ReadFile("out.txt")) == expected) << row.Case;
    std::vector<std::size_t> writes;
    for (const std::string &call : Made)
      if (call != "stat")
        writes.push_back(std::stoul(call));
    ASSERT_GE(writes.size(), (expected.size() + row.Piece - 1) / row.Piece) << row.Case;
    if (!row.Fifo) {
      EXPECT_EQ(writes.size(), (expected.size() + row.Piece - 1) / row.Piece) << row.Case;
    }
    EXPECT_EQ(std::count(writes.begin(), writes.end() - 1, row.Piece),
              static_cast<std::ptrdiff_t>(writes.size() - 1))
        << row.Case;
  }
}

// Pieces of every length up to well past a line's, across the buffer's
// edges, arrive byte for byte and in order.
TEST(TextFile, PiecesOfEveryLengthArriveInOrder) {
  ScratchDirectory scratch;
  std::string expected;
  TextFile file("out.txt");
  for (std::size_t length = 0; length <= 70; ++length) {
    std::string piece;
    for (std::size_t at = 0; at < length; ++at)
      piece += static_cast<char>('!' + (expected.size() + at) % 90);
    file.Write(piece.data(), piece.size());
    expected += piece;
  }
  file.Close();
  EXPECT_EQ(ReadFile("out.txt"), expected);
}

// The old file keeps its bytes until Close, and a reader that had it open
// goes on reading the old bytes after the replacement.
TEST(TextFile, ReplacesAnExistingFileWholeOnClose) {
  ScratchDirectory scratch;
  WriteFile("out.txt", std::string(1000, 'x'));
  const int reader = open("out.txt", O_RDONLY);
  TextFile file("out.txt");
  file.Write(std::string(500, 'n').data(), 500);
  EXPECT_EQ(ReadFile("out.txt"), std::string(1000, 'x'));
  file.Write("new\r\n", 5);
  file.Close();
  EXPECT_EQ(ReadFile("out.txt"), std::string(500, 'n') + "new\r\n");
  std::string old(2000, '\0');
  old.resize(static_cast<std::size_t>(read(reader, old.data(), old.size())));
  EXPECT_EQ(old, std::string(1000, 'x'));
  close(reader);
}

TEST(TextFile, UnclosedFileLeavesTheDirectoryAsItWas) {
  ScratchDirectory scratch;
  WriteFile("out.txt", "old\r\n");
  {
    TextFile file("out.txt");
    file.Write(std::string(1000, 'n').data(), 1000);
  }
  EXPECT_EQ(ListDirectory(), (testing::DirectoryListing{{"out.txt", "old\r\n"}}));
}

TEST(TextFile, NewFileTakesTheUsualPermissionsAndAReplacedOneKeepsItsOwn) {
  ScratchDirectory scratch;
  const mode_t previousMask = umask(022);
  TextFile("new.txt").Close();
  WriteFile("kept.txt", "old");
  fs::permissions("kept.txt",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TextFile("kept.txt").Close();
  umask(previousMask);
  EXPECT_EQ(fs::status("new.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read |
                                                     fs::perms::others_read);
  EXPECT_EQ(fs::status("kept.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(TextFile, FileLockedByAnotherProgramInAnyWayIsRefusedAndKept) {
  ScratchDirectory scratch;
  for (const LockKind kind : AllLockKinds) {
    WriteFile("out.txt", "old\r\n");
    LockHolder holder("out.txt", kind);
    ASSERT_TRUE(holder.Holding()) << LockName(kind);
    EXPECT_EQ(ErrorTextOf<InOutError>([] { TextFile("out.txt").Close(); }), "I/O error 32")
        << LockName(kind);
    EXPECT_EQ(ListDirectory(), (testing::DirectoryListing{{"out.txt", "old\r\n"}}))
        << LockName(kind);
  }
}

// Both the file being replaced and its replacement (seen where it has a
// name) are locked in every way another program may ask for, until Close.
TEST(TextFile, RefusesOtherProgramsLocksWhileOpen) {
  ScratchDirectory scratch;
  WriteFile("out.txt", "old\r\n");
  const testing::CallsInUse named(testing::WithoutUnnamedFiles());
  {
    TextFile file("out.txt");
    std::string replacement;
    for (const auto &[entry, bytes] : ListDirectory())
      if (entry != "out.txt")
        replacement = entry;
    ASSERT_EQ(replacement.rfind(".korvane.", 0), 0u) << replacement;
    for (const LockKind kind : AllLockKinds) {
      EXPECT_FALSE(AnotherProcessCanLock("out.txt", kind)) << LockName(kind);
      EXPECT_FALSE(AnotherProcessCanLock(replacement.c_str(), kind)) << LockName(kind);
    }
    file.Close();
  }
  for (const LockKind kind : AllLockKinds)
    EXPECT_TRUE(AnotherProcessCanLock("out.txt", kind)) << LockName(kind);
}

TEST(TextFile, SymbolicLinkStaysALinkAndItsTargetIsReplaced) {
  ScratchDirectory scratch;
  fs::create_directory("elsewhere");
  WriteFile("elsewhere/target.txt", "old\r\n");
  fs::create_symlink("elsewhere/target.txt", "out.txt");
  fs::create_symlink("elsewhere/new.txt", "dangling.txt");
  TextFile file("out.txt");
  file.Write("new\r\n", 5);
  file.Close();
  TextFile("dangling.txt").Close();
  EXPECT_TRUE(fs::is_symlink("out.txt"));
  EXPECT_EQ(ReadFile("elsewhere/target.txt"), "new\r\n");
  EXPECT_EQ(ListDirectory("elsewhere"),
            (testing::DirectoryListing{{"target.txt", "new\r\n"}, {"new.txt", ""}}));
}

// Links are followed as far as the kernel follows them: a chain of 40 to
// the file is written through, one of 41 is refused, with the number
// Windows gives a name it cannot resolve (not "Invalid filename": the name
// is a good one), and the file stays as it was.
TEST(TextFile, FortyLinksAreFollowedAndNotOneMore) {
  ScratchDirectory scratch;
  WriteFile("target.txt", "old\r\n");
  std::string next = "target.txt";
  for (int link = 41; link >= 1; --link) {
    const std::string name = "link" + std::to_string(link);
    fs::create_symlink(next, name);
    next = name;
  }
  const std::string refused = ErrorTextOf<InOutError>([] { TextFile("link1").Close(); });
  EXPECT_EQ(refused, "I/O error 1921");
  EXPECT_EQ(ReadFile("target.txt"), "old\r\n");
  TextFile file("link2");
  file.Write("new\r\n", 5);
  file.Close();
  EXPECT_EQ(ReadFile("target.txt"), "new\r\n");
  EXPECT_TRUE(fs::is_symlink("link2"));
}

TEST(TextFile, DeviceIsWrittenInPlace) {
  ScratchDirectory scratch;
  fs::create_symlink("/dev/null", "out.txt");
  TextFile file("out.txt");
  file.Write(std::string(1000, 'a').data(), 1000);
  file.Close();
  EXPECT_EQ(ListDirectory(), (testing::DirectoryListing{{"out.txt", "<link to /dev/null>"}}));
}

TEST(TextFile, PipeWithoutAReaderIsRefusedAtOnce) {
  ScratchDirectory scratch;
  ASSERT_EQ(mkfifo("out.txt", 0666), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorTextOf<InOutError>([] { TextFile("out.txt"); }), "File not found");
  // A pipe opened for writing waits for its reader, here for ever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
}

// Tells of every wait, and lets the reader go on after the first.
class CountingWaiter : public WriteWaiter {
public:
  void StillWaiting() override { ++Waits; }
  std::atomic<int> Waits = 0;
};

// The longest time a write asked poll to wait for room.
std::atomic<int> LongestPoll{0};

SystemCalls RecordingPolls() {
  SystemCalls calls = LibraryCalls();
  calls.Poll = [](pollfd *descriptors, nfds_t count, int milliseconds) {
    LongestPoll = std::max(LongestPoll.load(), milliseconds);
    return LibraryCalls().Poll(descriptors, count, milliseconds);
  };
  return calls;
}

// The waiter (the window, which answers a screen reader's questions only
// when it is told) hears of the wait at least every hundredth of a second.
TEST(TextFile, PipeWithASlowReaderGetsEverythingAndTheWaitsAreToldEveryHundredth) {
  ScratchDirectory scratch;
  ASSERT_EQ(mkfifo("out.txt", 0666), 0);
  LongestPoll = 0;
  const testing::CallsInUse recording(RecordingPolls());
  std::string received;
  const int reader = open("out.txt", O_RDONLY | O_NONBLOCK);
  CountingWaiter waiter;
  std::thread slowReader([&] {
    testing::Soon([&] { return waiter.Waits > 0; });
    char chunk[4096];
    for (ssize_t got; (got = read(reader, chunk, sizeof chunk)) != 0;)
      if (got > 0)
        received.append(chunk, static_cast<std::size_t>(got));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  {
    TextFile file("out.txt", &waiter);
    const std::string text(200000, 'p');
    file.Write(text.data(), text.size());
    file.Close();
  }
  slowReader.join();
  close(reader);
  EXPECT_EQ(received, std::string(200000, 'p'));
  EXPECT_GE(waiter.Waits, 1);
  EXPECT_GT(LongestPoll, 0);
  EXPECT_LE(LongestPoll, 10);
}

// A file in a directory Korvane may not write is written in place: nothing
// of it changes until Close, which gives it the whole program.
TEST(TextFile, FileInAReadOnlyDirectoryIsWrittenInPlaceAndGuarded) {
  ScratchDirectory scratch;
  fs::permissions(".", fs::perms::all);
  fs::create_directory("fixed");
  WriteFile("fixed/out.txt", std::string(1000, 'x'));
  fs::permissions("fixed/out.txt", fs::perms::all);
  fs::permissions("fixed", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  if (geteuid() != 0)
    fs::permissions("fixed", fs::perms::owner_write, fs::perm_options::remove);
  const bool whole = testing::AsOrdinaryUser([] {
    TextFile file("fixed/out.txt");
    file.Write(std::string(300, 'a').data(), 300);
    file.Write("end\r\n", 5);
    file.Close();
    return ReadFile("fixed/out.txt") == std::string(300, 'a') + "end\r\n";
  });
  EXPECT_TRUE(whole);
  const bool untouchedMeanwhile = testing::AsOrdinaryUser([] {
    TextFile file("fixed/out.txt");
    const std::string much(3'000'000, 'b');
    file.Write(much.data(), much.size());
    const bool untouched = ReadFile("fixed/out.txt") == std::string(300, 'a') + "end\r\n";
    file.Close();
    return untouched && ReadFile("fixed/out.txt") == much;
  });
  EXPECT_TRUE(untouchedMeanwhile);
}

TEST(TextFile, MissingDirectoryIsFileNotFound) {
  ScratchDirectory scratch;
  EXPECT_EQ(ErrorTextOf<InOutError>([] { TextFile("no-such-directory/out.txt"); }),
            "File not found");
}

TEST(InOutError, TextsByNumber) {
  const struct {
    int Number;
    const char *Text;
  } rows[] = {{2, "File not found"},
              {3, "Invalid filename"},
              {4, "Too many open files"},
              {5, "File access denied"},
              {100, "Read beyond end of file"},
              {101, "Disk full"},
              {106, "Invalid numeric input"},
              {32, "I/O error 32"},
              {112, "I/O error 112"}};
  for (const auto &row : rows)
    EXPECT_STREQ(InOutError(row.Number).what(), row.Text);
}

// What Linux reports reaches the user by meaning, as the run meets it.
TEST(TextFile, FailuresReachTheUserByMeaning) {
  ScratchDirectory scratch;
  WriteFile("plain.txt", "old\r\n");
  fs::create_symlink("loop-b", "loop-a");
  fs::create_symlink("loop-a", "loop-b");
  const struct {
    const char *Name;
    std::string Target;
    const char *Error;
  } rows[] = {
      {"a full device", "/dev/full", "I/O error 112"},
      {"a file used as a directory", "plain.txt/out.txt", "Invalid filename"},
      {"a name longer than the file system takes", std::string(256, 'n'), "Invalid filename"},
      {"a loop of links", "loop-a", "I/O error 1921"},
  };
  for (const auto &row : rows) {
    const std::string error = ErrorTextOf<InOutError>([&] {
      TextFile file(row.Target.c_str());
      file.Write(std::string(1000, 'n').data(), 1000);
      file.Close();
    });
    EXPECT_EQ(error, row.Error) << row.Name;
  }
  EXPECT_EQ(ReadFile("plain.txt"), "old\r\n");
}

// A real limit on descriptors; not under the sanitizers, whose own checks
// (run while the error is made) need descriptors of their own.
TEST(TextFile, TooManyOpenFilesIsToldAsSuch) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers need descriptors while the limit holds";
#endif
  ScratchDirectory scratch;
  const int lowestFree = dup(STDIN_FILENO);
  close(lowestFree);
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  setrlimit(RLIMIT_NOFILE, &tight);
  const std::string error = ErrorTextOf<InOutError>([] { TextFile("out.txt").Close(); });
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(error, "Too many open files");
  EXPECT_TRUE(ListDirectory().empty());
}

} // namespace
} // namespace korvane
