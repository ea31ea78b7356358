// SPDX-License-Identifier: GPL-3.0-or-later
// The file promise on Windows' own terms: the targets a name may stand for,
// other programs' handles, standard output and devices, killed runs'
// leftovers, free space and the error numbers.
#include "files/output_file.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <windows.h>

#include "files/free_space.h"
#include "files/in_out_error.h"
#include "files/text_file.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/scratch_directory.h"
#include "tests/state_directory.h"
#include "tests/soon.h"
#include "tests/windows_call_faults.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryListing;
using testing::ListDirectory;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

// The journals of the files these tests write in place go to a directory
// of this program's own.
const testing::StateDirectory State;

constexpr const char *Old = "old\r\n";
constexpr const char *New = "new\r\n";
// A name in UTF-8, as the shells hand it over.
constexpr const char *Hungarian = "árvíztűrő.tap";

// Writes "new\r\n" as a whole file of that name; the error text, "" when
// none.
std::string WriteNew(const std::string &name) {
  return testing::ErrorTextOf<InOutError>([&] {
    TextFile file(name.c_str());
    file.Write(New, 5);
    file.Close();
  });
}

fs::path PathOf(const char *utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t *>(utf8)));
}

DWORD AttributesOf(const char *name) { return GetFileAttributesW(PathOf(name).c_str()); }

struct Target {
  const char *Name;
  std::function<void()> Prepare;
  const char *Written;
  const char *Error;
  // What the directory holds afterwards.
  DirectoryListing Left;
};

const Target Targets[] = {
    {"a new name", [] {}, "out.tap", "", {{"out.tap", New}}},
    {"an existing file, replaced",
     [] { WriteFile("out.tap", Old); },
     "out.tap",
     "",
     {{"out.tap", New}}},
    {"a read-only file",
     [] {
       WriteFile("out.tap", Old);
       SetFileAttributesW(L"out.tap", FILE_ATTRIBUTE_READONLY);
     },
     "out.tap",
     "File access denied",
     {{"out.tap", Old}}},
    {"a directory",
     [] { fs::create_directory("out.tap"); },
     "out.tap",
     "File access denied",
     {{"out.tap", "<other>"}}},
    {"a file of two hard links, written in place under both",
     [] {
       WriteFile("out.tap", Old);
       fs::create_hard_link("out.tap", "other.tap");
     },
     "out.tap",
     "",
     {{"out.tap", New}, {"other.tap", New}}},
    {"a name through the other slash",
     [] { fs::create_directory("sub"); },
     "sub/out.tap",
     "",
     {{"sub", "<other>"}}},
    {"a missing directory", [] {}, "missing\\out.tap", "Invalid filename", {}},
    {"an empty name", [] {}, "", "Invalid filename", {}},
    {"bytes that are no UTF-8", [] {}, "a\xe9.tap", "Invalid filename", {}},
    {"a name that ends in a separator",
     [] { fs::create_directory("sub"); },
     "sub\\",
     "Invalid filename",
     {{"sub", "<other>"}}},
};

TEST(WindowsOutputFile, Targets) {
  for (const Target &row : Targets) {
    ScratchDirectory scratch;
    row.Prepare();
    EXPECT_EQ(WriteNew(row.Written), row.Error) << row.Name;
    EXPECT_EQ(ListDirectory(), row.Left) << row.Name;
    SetFileAttributesW(L"out.tap", FILE_ATTRIBUTE_NORMAL);
  }
}

// A name that is not ASCII reaches the system as the same letters, new and
// replaced.
TEST(WindowsOutputFile, NameOfNonAsciiLettersIsWrittenAsThoseLetters) {
  ScratchDirectory scratch;
  EXPECT_EQ(WriteNew(Hungarian), "");
  EXPECT_EQ(ReadFile(PathOf(Hungarian)), New);
  WriteFile(PathOf(Hungarian), Old);
  EXPECT_EQ(WriteNew(Hungarian), "");
  EXPECT_EQ(ReadFile(PathOf(Hungarian)), New);
  int entries = 0;
  for (const auto &entry : fs::directory_iterator(".")) {
    EXPECT_EQ(entry.path().filename(), PathOf(Hungarian));
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// A new file is neither hidden nor temporary once it has its name, as its
// replacement was while it was written.
TEST(WindowsOutputFile, NewFileLosesTheReplacementsHiddenAndTemporaryMarks) {
  ScratchDirectory scratch;
  TextFile file("out.tap");
  file.Write(New, 5);
  file.Close();
  const DWORD attributes = AttributesOf("out.tap");
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u);
}

// The new file takes the old one's attributes, not its replacement's.
TEST(WindowsOutputFile, ReplacedFileKeepsTheOldFilesAttributes) {
  constexpr DWORD Marks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;
  for (const DWORD attributes :
       {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM}, DWORD{FILE_ATTRIBUTE_NORMAL}}) {
    ScratchDirectory scratch;
    WriteFile("out.tap", Old);
    ASSERT_TRUE(SetFileAttributesW(L"out.tap", attributes));
    EXPECT_EQ(WriteNew("out.tap"), "");
    EXPECT_EQ(ReadFile("out.tap"), New);
    EXPECT_EQ(AttributesOf("out.tap") & Marks, attributes & Marks) << attributes;
  }
}

// While the run writes, the replacement stands hidden beside the old file.
// (It is marked temporary too, which Wine does not keep.)
TEST(WindowsOutputFile, ReplacementIsHiddenAndTemporaryWhileItIsWritten) {
  ScratchDirectory scratch;
  WriteFile("out.tap", Old);
  TextFile file("out.tap");
  file.Write(New, 5);
  DirectoryListing listing = ListDirectory();
  ASSERT_EQ(listing.size(), 2u);
  listing.erase("out.tap");
  const std::string replacement = listing.begin()->first;
  EXPECT_EQ(replacement.rfind(".korvane." + std::to_string(GetCurrentProcessId()) + ".", 0), 0u)
      << replacement;
  const DWORD attributes = AttributesOf(replacement.c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  file.Close();
  EXPECT_EQ(ListDirectory(), (DirectoryListing{{"out.tap", New}}));
}

HANDLE OpenHere(const wchar_t *name, DWORD access, DWORD share) {
  return CreateFileW(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Another program's handle open for writing, in every sharing it may
// grant, makes the run fail with I/O error 32 and leaves the file as it was.
TEST(WindowsOutputFile, FileAnotherProgramHasOpenForWritingIsRefusedAndKept) {
  ScratchDirectory scratch;
  for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE},
                            DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    for (const bool secondLink : {false, true}) {
      fs::remove("out.tap");
      fs::remove("other.tap");
      WriteFile("out.tap", Old);
      if (secondLink)
        fs::create_hard_link("out.tap", "other.tap");
      const HANDLE writer = OpenHere(L"out.tap", GENERIC_WRITE, share);
      ASSERT_NE(writer, INVALID_HANDLE_VALUE);
      EXPECT_EQ(WriteNew("out.tap"), "I/O error 32") << share << secondLink;
      CloseHandle(writer);
      EXPECT_EQ(ReadFile("out.tap"), Old) << share << secondLink;
      EXPECT_EQ(ListDirectory().size(), secondLink ? 2u : 1u) << share << secondLink;
    }
  }
}

// A lock another program holds on the whole file, through a handle it
// opened only to read (sharing writing, not removal), keeps the file from
// being replaced: the run is refused at once with I/O error 32, before
// anything is written, and the file stays as it was. (Wine does not make a
// lock refuse another handle's reads and writes, which a file written in
// place would meet: the table's tests answer those calls as Windows does.)
TEST(WindowsOutputFile, FileAnotherProgramLockedIsRefusedAndKept) {
  ScratchDirectory scratch;
  WriteFile("out.tap", Old);
  const HANDLE locker = OpenHere(L"out.tap", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  OVERLAPPED whole{};
  ASSERT_TRUE(LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                         MAXDWORD, &whole));
  EXPECT_EQ(WriteNew("out.tap"), "I/O error 32");
  UnlockFileEx(locker, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(locker);
  EXPECT_EQ(ListDirectory(), (DirectoryListing{{"out.tap", Old}}));
}

// During the run other programs may read the old file, but none may open it
// for writing; once the run ends, they may again.
TEST(WindowsOutputFile, OthersMayReadTheOldFileButNotWriteItWhileTheRunWrites) {
  ScratchDirectory scratch;
  for (const bool secondLink : {false, true}) {
    fs::remove("out.tap");
    fs::remove("other.tap");
    WriteFile("out.tap", std::string(300, 'o'));
    if (secondLink)
      fs::create_hard_link("out.tap", "other.tap");
    {
      TextFile file("out.tap");
      file.Write(std::string(300, 'n').data(), 300);
      const HANDLE reader = OpenHere(L"out.tap", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
      EXPECT_NE(reader, INVALID_HANDLE_VALUE) << secondLink;
      CloseHandle(reader);
      const HANDLE writer = OpenHere(L"out.tap", GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
      EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << secondLink;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << secondLink;
      if (!secondLink) {
        EXPECT_EQ(ReadFile("out.tap"), std::string(300, 'o'));
      }
      file.Close();
    }
    const HANDLE writer = OpenHere(L"out.tap", GENERIC_WRITE, FILE_SHARE_READ);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << secondLink;
    CloseHandle(writer);
    EXPECT_EQ(ReadFile("out.tap"), std::string(300, 'n')) << secondLink;
  }
}

// Stops the run at the last moment, when the file is whole on the disk but
// has not yet taken its name.
class LastMomentStop : public WriteWaiter {
public:
  struct Stopped {};
  void StillWaiting() override { throw Stopped{}; }
};

// Every ending short of Close, for a new name, a replaced file and one
// written in place: unclosed, abandoned, stopped at the last moment, and
// abandoned by AbandonUnfinishedFiles (as at exit()).
TEST(WindowsOutputFile, EveryEndingShortOfCloseLeavesTheDirectoryAsItWas) {
  const std::function<void(TextFile &)> endings[] = {
      [](TextFile &) {},
      [](TextFile &file) { file.Abandon(); },
      [](TextFile &file) { EXPECT_THROW(file.Close(), LastMomentStop::Stopped); },
      [](TextFile &) { AbandonUnfinishedFiles(); },
  };
  const std::function<void()> olds[] = {
      [] {},
      [] { WriteFile("out.tap", std::string(5000, 'o')); },
      [] {
        WriteFile("out.tap", std::string(5000, 'o'));
        fs::create_hard_link("out.tap", "other.tap");
      },
  };
  for (std::size_t old = 0; old < std::size(olds); ++old) {
    for (std::size_t ending = 0; ending < std::size(endings); ++ending) {
      ScratchDirectory scratch;
      olds[old]();
      const DirectoryListing before = ListDirectory();
      {
        LastMomentStop stop;
        TextFile file("out.tap", &stop);
        const std::string text(200'000, 'n');
        file.Write(text.data(), text.size());
        endings[ending](file);
      }
      EXPECT_EQ(ListDirectory(), before) << "old file " << old << ", ending " << ending;
    }
  }
}

// Starts this test program again to write "out.tap" and terminates it once
// a file of the directory has grown to a thousand bytes; returns that
// file's name and the process's number (none where it could not start).
std::pair<std::string, DWORD> KilledWhileItWrites() {
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(program) +
                         L"\" --gtest_also_run_disabled_tests "
                         L"--gtest_filter=WindowsOutputFile.DISABLED_WritesUntilKilled";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &child))
    return {"", 0};
  // Sizes only: the child may be writing or removing what is listed.
  std::string growing;
  testing::Soon([&] {
    for (const auto &entry : std::filesystem::directory_iterator(".")) {
      std::error_code gone;
      const std::string name = entry.path().filename().string();
      if (std::filesystem::file_size(entry.path(), gone) >= 1000 && !gone)
        growing = name;
    }
    return !growing.empty();
  });
  TerminateProcess(child.hProcess, 9);
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return {growing, child.dwProcessId};
}

// A run killed while it writes a file of two names leaves both as they
// were, and nothing else: it wrote into a replacement that the system
// removed as the run ended.
TEST(WindowsOutputFile, KilledRunLeavesAFileWrittenInPlaceAsItWas) {
  ScratchDirectory scratch;
  WriteFile("out.tap", Old);
  fs::create_hard_link("out.tap", "other.tap");
  const auto [growing, process] = KilledWhileItWrites();
  EXPECT_EQ(growing.rfind(".korvane." + std::to_string(process) + ".", 0), 0u) << growing;
  EXPECT_EQ(ListDirectory(), (DirectoryListing{{"out.tap", Old}, {"other.tap", Old}}));
}

// A run killed while it writes leaves the old file as it was and its hidden
// replacement, which the next run removes; the next run leaves what is not
// such a leftover of an ended process.
TEST(WindowsOutputFile, NextRunRemovesTheLeftoversOfKilledRuns) {
  ScratchDirectory scratch;
  WriteFile("out.tap", Old);
  const auto [leftover, process] = KilledWhileItWrites();
  ASSERT_EQ(leftover.rfind(".korvane." + std::to_string(process) + ".", 0), 0u) << leftover;
  EXPECT_EQ(ReadFile("out.tap"), Old);

  const std::string dead = ".korvane." + std::to_string(process) + ".";
  const std::string running = ".korvane." + std::to_string(GetCurrentProcessId()) + ".0123456789ab";
  WriteFile(dead + "ba9876543210", "held open\r\n");
  WriteFile(dead + "notours", "other name\r\n");
  WriteFile(running, "running\r\n");
  const HANDLE holder =
      CreateFileW(std::wstring(dead.begin(), dead.end()).append(L"ba9876543210").c_str(),
                  GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WriteNew("out.tap"), "");
  CloseHandle(holder);
  EXPECT_EQ(ListDirectory(), (DirectoryListing{{"out.tap", New},
                                               {dead + "ba9876543210", "held open\r\n"},
                                               {dead + "notours", "other name\r\n"},
                                               {running, "running\r\n"}}));
}

// A leftover of an ended process that another user owns is left alone;
// the same one of this user's goes.
TEST(WindowsOutputFile, AnotherUsersLeftoverIsNeverTouched) {
  ScratchDirectory scratch;
  const std::string leftover = ".korvane.4000000.0123456789ab";
  for (const bool ours : {false, true}) {
    WriteFile(leftover, "left\r\n");
    SystemCalls calls = LibraryCalls();
    calls.OpenProcess = [](DWORD, BOOL, DWORD) -> HANDLE {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    };
    if (!ours)
      calls.OwnerOf = [](HANDLE, PSID *owner, PSECURITY_DESCRIPTOR *descriptor) {
        DWORD size = SECURITY_MAX_SID_SIZE;
        *descriptor = LocalAlloc(LMEM_FIXED, size);
        *owner = *descriptor;
        return CreateWellKnownSid(WinWorldSid, nullptr, *owner, &size);
      };
    const testing::CallsInUse owners(calls);
    EXPECT_EQ(WriteNew("out.tap"), "");
    EXPECT_EQ(fs::exists(leftover), !ours) << ours;
  }
}

// Run only by the two tests above, in a process of its own.
TEST(WindowsOutputFile, DISABLED_WritesUntilKilled) {
  TextFile file("out.tap");
  const std::string text(1000, 'k');
  for (;;) {
    file.Write(text.data(), text.size());
    Sleep(1);
  }
}

// "/dev/stdout" is this process's standard output, written as bytes where
// it stands (after what it already holds); NUL takes everything and leaves
// nothing.
TEST(WindowsOutputFile, StandardOutputAndDevicesAreWrittenWhereTheyStand) {
  ScratchDirectory scratch;
  WriteFile("log.txt", "log\n");
  const HANDLE log = CreateFileW(L"log.txt", FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(log, INVALID_HANDLE_VALUE);
  const HANDLE standard = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, log);
  const std::string error = testing::ErrorTextOf<InOutError>([] {
    TextFile file("/dev/stdout");
    file.Write("a\nb\r\n", 5);
    file.Write(std::string(300, 'x').data(), 300);
    file.Close();
  });
  SetStdHandle(STD_OUTPUT_HANDLE, standard);
  CloseHandle(log);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ListDirectory(),
            (DirectoryListing{{"log.txt", "log\na\nb\r\n" + std::string(300, 'x')}}));

  for (const char *device : {"NUL", "nul", "\\\\.\\NUL"}) {
    EXPECT_EQ(WriteNew(device), "") << device;
    EXPECT_EQ(SpaceForFile(device), UnknownSpace) << device;
  }
  EXPECT_EQ(SpaceForFile("/dev/stdout"), UnknownSpace);
  EXPECT_EQ(ListDirectory().size(), 1u);
}

// The free space the directory's volume reports, for a new file, a file
// replaced and one written in place alike: the old file's bytes stay on the
// disk until the whole new program is there.
TEST(WindowsOutputFile, SpaceIsTheFreeSpaceOfTheFilesVolume) {
  ScratchDirectory scratch;
  static std::wstring asked;
  SystemCalls calls = LibraryCalls();
  calls.GetDiskFreeSpaceExW = [](LPCWSTR directory, PULARGE_INTEGER available,
                                 PULARGE_INTEGER total, PULARGE_INTEGER) {
    asked = directory;
    available->QuadPart = 1'000'000;
    total->QuadPart = 2'000'000;
    return TRUE;
  };
  const testing::CallsInUse fixed(calls);
  fs::create_directory("sub");
  EXPECT_EQ(SpaceForFile("sub/new.tap"), 1'000'000u);
  EXPECT_EQ(fs::path(asked), fs::canonical("sub") / "");
  WriteFile("out.tap", std::string(100'000, 'o'));
  EXPECT_EQ(SpaceForFile("out.tap"), 1'000'000u);
  fs::create_hard_link("out.tap", "other.tap");
  EXPECT_EQ(SpaceForFile("out.tap"), 1'000'000u);
}

TEST(WindowsOutputFile, SpaceOfAVolumeThatCannotBeAskedIsUnknown) {
  ScratchDirectory scratch;
  SystemCalls calls = LibraryCalls();
  calls.GetDiskFreeSpaceExW = [](LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  };
  const testing::CallsInUse unaskable(calls);
  EXPECT_EQ(SpaceForFile("out.tap"), UnknownSpace);
}

// The system's codes reach the user as the numbers they are, those of the
// same meaning as one.
TEST(WindowsInOutError, CodesReachTheUserByMeaning) {
  const struct {
    DWORD Code;
    const char *Text;
  } rows[] = {
      {ERROR_FILE_NOT_FOUND, "File not found"},
      {ERROR_PATH_NOT_FOUND, "Invalid filename"},
      {ERROR_INVALID_NAME, "Invalid filename"},
      {ERROR_FILENAME_EXCED_RANGE, "Invalid filename"},
      {ERROR_NO_UNICODE_TRANSLATION, "Invalid filename"},
      {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
      {ERROR_ACCESS_DENIED, "File access denied"},
      {ERROR_WRITE_PROTECT, "File access denied"},
      {ERROR_SHARING_VIOLATION, "I/O error 32"},
      {ERROR_LOCK_VIOLATION, "I/O error 32"},
      {ERROR_UNABLE_TO_REMOVE_REPLACED, "I/O error 32"},
      {ERROR_DISK_FULL, "I/O error 112"},
      {ERROR_HANDLE_DISK_FULL, "I/O error 112"},
      {1295, "I/O error 112"}, // ERROR_DISK_QUOTA_EXCEEDED
      {ERROR_FILE_TOO_LARGE, "I/O error 223"},
      {ERROR_NO_DATA, "I/O error 232"},
  };
  for (const auto &row : rows)
    EXPECT_STREQ(InOutError(InOutNumberFor(static_cast<int>(row.Code))).what(), row.Text)
        << row.Code;
}

} // namespace
} // namespace korvane
