// SPDX-License-Identifier: GPL-3.0-or-later
// A file written in place on Windows, its run cut off during the copy of its
// new program over the old one, and the next start that puts the old one
// back from the journal.
#include "files/rollback_journal.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

#include "files/system_calls.h"
#include "files/text_file.h"
#include "tests/directory_listing.h"
#include "tests/scratch_directory.h"
#include "tests/state_directory.h"
#include "tests/windows_call_faults.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryListing;
using testing::ListDirectory;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::StateDirectory;
using testing::WriteFile;

constexpr const char *Old = "(old program)\r\nM30\r\n";
constexpr DWORD KilledCode = 9;

// A program of three and a half MiB, so that its copy takes several blocks;
// lines that differ from each other and from the old program's.
std::string NewProgram() {
  std::string text;
  for (int line = 0; text.size() < (7u << 19); ++line)
    text += "X" + std::to_string(line) + " Y" + std::to_string(line * 3) + " Z-2,500\r\n";
  return text + "M30\r\n";
}

void PutFileOfTwoNames() {
  WriteFile("out.tap", Old);
  fs::create_hard_link("out.tap", "other.tap");
}

// The calls that change out.tap itself; the child process ends at the one
// that KORVANE_KILL_AT numbers, as a kill would end it: at once.
int CallsOnTheFile = 0;
int KillAt = 0;

void CountCallOn(HANDLE file) {
  if (testing::NameOfHandle(file) == "out.tap" && ++CallsOnTheFile == KillAt)
    TerminateProcess(GetCurrentProcess(), KilledCode);
}

SystemCalls KillingCalls() {
  SystemCalls calls = LibraryCalls();
  calls.WriteFile = [](HANDLE file, LPCVOID bytes, DWORD length, LPDWORD written,
                       LPOVERLAPPED at) {
    CountCallOn(file);
    return LibraryCalls().WriteFile(file, bytes, length, written, at);
  };
  calls.SetFilePointerEx = [](HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position,
                              DWORD method) {
    CountCallOn(file);
    return LibraryCalls().SetFilePointerEx(file, distance, position, method);
  };
  calls.SetEndOfFile = [](HANDLE file) {
    CountCallOn(file);
    return LibraryCalls().SetEndOfFile(file);
  };
  calls.FlushFileBuffers = [](HANDLE file) {
    CountCallOn(file);
    return LibraryCalls().FlushFileBuffers(file);
  };
  return calls;
}

// Run only by the tests below, in a process of their own.
TEST(WindowsRollbackJournal, DISABLED_WritesInPlaceUntilKilled) {
  KillAt = std::atoi(std::getenv("KORVANE_KILL_AT"));
  const std::string program = NewProgram();
  const testing::CallsInUse killing(KillingCalls());
  TextFile file("out.tap");
  file.Write(program.data(), program.size());
  file.Close();
}

// Starts this test program again to write out.tap in place, in the state
// directory in use, and to end at the `killAt`-th call on the file; returns
// its exit code.
DWORD RunKilledAt(int killAt) {
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(program) +
                         L"\" --gtest_also_run_disabled_tests "
                         L"--gtest_filter=WindowsRollbackJournal.DISABLED_WritesInPlaceUntilKilled";
  SetEnvironmentVariableW(L"KORVANE_KILL_AT", std::to_wstring(killAt).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &child))
    return ~0u;
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = ~0u;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return code;
}

std::string FullPathOf(const char *name) { return fs::absolute(name).string(); }

// Killed at every call of the copy in turn, until a run goes through: the
// next start finds the old program under both names, says that it put it
// back, and leaves no journal; the run that went through left the whole
// new one and no journal.
TEST(WindowsRollbackJournal, StartAfterARunKilledDuringTheCopyFindsTheOldOrTheWholeNewProgram) {
  ScratchDirectory scratch;
  StateDirectory state;
  const std::string whole = NewProgram();
  int killAt = 1;
  for (;; ++killAt) {
    PutFileOfTwoNames();
    const DWORD code = RunKilledAt(killAt);
    ASSERT_TRUE(code == KilledCode || code == 0) << killAt << ": " << code;
    if (code == 0)
      break;
    const std::vector<std::string> rolledBack = RollBackCutOffRuns();
    EXPECT_EQ(rolledBack.size(), 1u) << killAt;
    if (!rolledBack.empty()) {
      EXPECT_EQ(fs::path(rolledBack[0]), fs::path(FullPathOf("out.tap"))) << killAt;
    }
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{"out.tap", Old}, {"other.tap", Old}}))
        << killAt;
    EXPECT_EQ(state.Journals(), DirectoryListing{}) << killAt;
    fs::remove("out.tap");
    fs::remove("other.tap");
  }
  EXPECT_TRUE(RollBackCutOffRuns().empty());
  EXPECT_EQ(ReadFile("out.tap"), whole);
  EXPECT_EQ(ReadFile("other.tap"), whole);
  EXPECT_EQ(state.Journals(), DirectoryListing{});
  // Four blocks, the cut, the flush: the copy was cut at each.
  EXPECT_GT(killAt, 5);
}

// A journal whose file another program wrote since (the same file, other
// bytes) is removed, and the file is left as that program left it.
TEST(WindowsRollbackJournal, JournalOfAFileThatHoldsOtherBytesNowIsRemovedUntouched) {
  ScratchDirectory scratch;
  StateDirectory state;
  PutFileOfTwoNames();
  ASSERT_EQ(RunKilledAt(2), KilledCode);
  ASSERT_EQ(state.Journals().size(), 1u);
  const std::string other = "(written by another program)\r\n";
  {
    const HANDLE file = CreateFileW(L"out.tap", GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, other.data(), static_cast<DWORD>(other.size()), &written, nullptr);
    CloseHandle(file);
  }
  EXPECT_TRUE(RollBackCutOffRuns().empty());
  EXPECT_EQ(ListDirectory(), (DirectoryListing{{"out.tap", other}, {"other.tap", other}}));
  EXPECT_EQ(state.Journals(), DirectoryListing{});
}

// The names of the journals in the state directory (a live run's cannot be
// read).
std::vector<std::string> JournalNames(const StateDirectory &state) {
  std::vector<std::string> names;
  for (const auto &[name, bytes] : state.Journals())
    names.push_back(name);
  return names;
}

// A journal that its run holds is left alone by a start, which then finds
// the same journal, once its run is cut off (here: with the copy's first
// bytes written), and puts the old bytes back.
TEST(WindowsRollbackJournal, LiveRunsJournalIsLeftAlone) {
  ScratchDirectory scratch;
  StateDirectory state;
  PutFileOfTwoNames();
  WriteFile("new.tap", "(new program)\r\n");
  const HANDLE file = CreateFileW(L"out.tap", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const HANDLE replacement = CreateFileW(L"new.tap", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_NE(replacement, INVALID_HANDLE_VALUE);
  std::vector<std::string> journals;
  {
    const RollbackJournal journal(file, fs::absolute("out.tap").wstring(), replacement);
    DWORD written = 0;
    OVERLAPPED start{};
    ASSERT_TRUE(::WriteFile(file, "(new pr", 7, &written, &start));
    CloseHandle(file);
    CloseHandle(replacement);
    journals = JournalNames(state);
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_TRUE(RollBackCutOffRuns().empty());
    EXPECT_EQ(JournalNames(state), journals);
    EXPECT_EQ(ReadFile("out.tap"), "(new program)\r\nM30\r\n");
  }
  EXPECT_EQ(JournalNames(state), journals);
  EXPECT_EQ(RollBackCutOffRuns().size(), 1u);
  EXPECT_EQ(ReadFile("out.tap"), Old);
  EXPECT_EQ(ReadFile("other.tap"), Old);
  EXPECT_EQ(state.Journals(), DirectoryListing{});
}

} // namespace
} // namespace korvane
