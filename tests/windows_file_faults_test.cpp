// SPDX-License-Identifier: GPL-3.0-or-later
// Every Win32 call a run makes on its file, failed in turn, and the calls
// that Windows answers in ways Wine does not show: the run ends in the old
// file as it was or the whole new one, and nothing else. The calls of a
// run that succeeds come in the order that makes the file survive a power
// cut.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

#include "files/in_out_error.h"
#include "files/rollback_journal.h"
#include "files/text_file.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/scratch_directory.h"
#include "tests/state_directory.h"
#include "tests/windows_call_faults.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryListing;
using testing::FaultPlan;
using testing::ListDirectory;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

constexpr const char *Name = "quelm.tap";
constexpr const char *OtherName = "same-file.tap";
constexpr const char *Previous = "(previous program)\r\nM30\r\n";

// How the run reaches the name.
struct Scenario {
  const char *Name;
  bool OldFile;
  bool SecondHardLink; // written in place
};

void PrintTo(const Scenario &scenario, std::ostream *out) { *out << scenario.Name; }

constexpr Scenario Scenarios[] = {
    {"to a new name", false, false},
    {"over an existing file", true, false},
    {"written in place", true, true},
};

void PutOldFile(const Scenario &scenario) {
  for (const auto &[name, bytes] : ListDirectory())
    fs::remove(name);
  if (!scenario.OldFile)
    return;
  WriteFile(Name, Previous);
  if (scenario.SecondHardLink)
    fs::create_hard_link(Name, OtherName);
}

// A program of `lines` lines, as the run writes it: lines of a few dozen
// bytes, each handed over alone.
std::string Program(int lines) {
  std::string text;
  for (int line = 0; line < lines; ++line)
    text += "X" + std::to_string(line) + " Y" + std::to_string(line * 7) + " Z-1,000\r\n";
  return text;
}

std::string ErrorOfRun(const std::string &program) {
  return testing::ErrorTextOf<InOutError>([&] {
    TextFile file(Name);
    for (std::size_t at = 0; at < program.size();) {
      const std::size_t end = program.find('\n', at) + 1;
      file.Write(program.data() + at, end - at);
      at = end;
    }
    file.Close();
  });
}

std::vector<testing::MadeCall>::const_iterator FailedOne(const FaultPlan &plan) {
  return std::find_if(plan.Made.begin(), plan.Made.end(),
                      [](const testing::MadeCall &call) { return call.Failed; });
}

// A failure after the new bytes had their name: closing the old file's
// handle after the replacement or the move, or closing a file written in
// place after its flush.
bool FailedAfterCommit(const FaultPlan &plan) {
  if (plan.FailedCall() != "CloseHandle")
    return false;
  return std::any_of(plan.Made.begin(), FailedOne(plan), [](const testing::MadeCall &call) {
    return call.Name == "ReplaceFileW" || call.Name == "MoveFileExW" ||
           call.Name == "FlushFileBuffers";
  });
}

// What the run left: only the file (and its second name), holding the old
// bytes or the whole new ones (or nothing, for a new name); an error
// exactly when the old ones stayed, but for the last step.
void ExpectWholeOrOld(const Scenario &scenario, const FaultPlan &plan, const std::string &error,
                      const std::string &whole) {
  const std::string where = std::string(scenario.Name) + ", call " + std::to_string(plan.FailAt) +
                            " (" + plan.FailedCall() + ") failing with " +
                            std::to_string(plan.Error) + ": " + error;
  const DirectoryListing listing = ListDirectory();
  const bool there = listing.count(Name) == 1;
  DirectoryListing expected;
  if (there || scenario.OldFile)
    expected[Name] = there ? listing.at(Name) : "";
  if (scenario.SecondHardLink)
    expected[OtherName] = expected[Name];
  EXPECT_EQ(listing, expected) << where;
  const std::string left = there ? listing.at(Name) : "<none>";
  const std::string old = scenario.OldFile ? Previous : "<none>";
  if (error.empty()) {
    EXPECT_EQ(left, whole) << where;
  } else {
    EXPECT_TRUE(left == old || (left == whole && FailedAfterCommit(plan))) << where;
    EXPECT_EQ(error, InOutError(InOutNumberFor(static_cast<int>(plan.Error))).what()) << where;
  }
}

class WindowsFileFaultsTest : public ::testing::TestWithParam<Scenario> {
protected:
  ScratchDirectory Scratch;
  testing::StateDirectory State;
};

TEST_P(WindowsFileFaultsTest, EveryFailedCallLeavesTheOldFileOrTheWholeNewOne) {
  const Scenario &scenario = GetParam();
  const std::string whole = Program(100);
  constexpr DWORD Errors[] = {ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_SHARING_VIOLATION,
                              ERROR_GEN_FAILURE};
  int calls = 0;
  for (bool reached = true; reached; ++calls) {
    PutOldFile(scenario);
    FaultPlan plan{LibraryCalls(), calls + 1, Errors[calls % 4], {}, "", {}};
    std::string error;
    {
      const testing::CallsInUse faulty(testing::CallsFollowing(plan));
      error = ErrorOfRun(whole);
    }
    reached = !plan.FailedCall().empty();
    ExpectWholeOrOld(scenario, plan, error, whole);
    EXPECT_EQ(State.Journals().size(), 0u) << "call " << plan.FailAt << " (" << plan.FailedCall() << ")";
  }
  EXPECT_GT(calls, 15);
}

// Whether the program was written on after the failed call; putting the old
// bytes back in place (from the file's start) is no such write.
bool WrittenAfterTheFailure(const FaultPlan &plan) {
  auto call = FailedOne(plan);
  for (++call; call != plan.Made.end() && call->Name != "SetFilePointerEx"; ++call)
    if (call->Name == "WriteFile")
      return true;
  return false;
}

// A long file is written while the run goes on; a failure deep into it stops
// the run with its own text, and nothing more of the program is written.
TEST_P(WindowsFileFaultsTest, FailureDeepIntoALongFileStopsItsWrites) {
  const Scenario &scenario = GetParam();
  const std::string whole = Program(40'000);
  for (const int failAt : {2, 4}) {
    PutOldFile(scenario);
    FaultPlan plan{LibraryCalls(), failAt, ERROR_DISK_FULL, {}, "WriteFile", {}};
    std::string error;
    {
      const testing::CallsInUse faulty(testing::CallsFollowing(plan));
      error = ErrorOfRun(whole);
    }
    ASSERT_EQ(plan.FailedCall(), "WriteFile") << failAt;
    EXPECT_EQ(error, "I/O error 112") << failAt;
    ExpectWholeOrOld(scenario, plan, error, whole);
    EXPECT_FALSE(WrittenAfterTheFailure(plan)) << failAt;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowsFileFaultsTest, ::testing::ValuesIn(Scenarios),
                         [](const auto &info) {
                           std::string name = info.param.Name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// Calls answered as Windows answers them where Wine cannot show it, each in
// the scenario it belongs to.
struct Answer {
  const char *Name;
  Scenario Way;
  const char *Call;
  int At;
  DWORD Error;
  std::function<void()> AsItFails;
  const char *Text;
  bool EndsWhole;
};

const Answer Answers[] = {
    {"ReplaceFileW refused for a read-only file",
     Scenarios[1],
     "ReplaceFileW",
     1,
     ERROR_ACCESS_DENIED,
     {},
     "File access denied",
     false},
    {"ReplaceFileW refused while a reader holds the file without sharing its removal",
     Scenarios[1],
     "ReplaceFileW",
     1,
     ERROR_SHARING_VIOLATION,
     {},
     "I/O error 32",
     false},
    // The second CreateFileW opens the old file shut to writers, after the
    // first one looked at it.
    {"another program's writing handle met as the old file is opened",
     Scenarios[1],
     "CreateFileW",
     2,
     ERROR_SHARING_VIOLATION,
     {},
     "I/O error 32",
     false},
    {"another program's writing handle met in place",
     Scenarios[2],
     "CreateFileW",
     2,
     ERROR_SHARING_VIOLATION,
     {},
     "I/O error 32",
     false},
    // In place, the first write is the program's into its replacement, the
    // second the old bytes' into their copy aside, the third the program's
    // over the file.
    {"a part locked by another program met by a write in place",
     Scenarios[2],
     "WriteFile",
     3,
     ERROR_LOCK_VIOLATION,
     {},
     "I/O error 32",
     false},
    {"a full disk, to a new name",
     Scenarios[0],
     "WriteFile",
     1,
     ERROR_DISK_FULL,
     {},
     "I/O error 112",
     false},
    {"a full disk, over an existing file",
     Scenarios[1],
     "WriteFile",
     1,
     ERROR_DISK_FULL,
     {},
     "I/O error 112",
     false},
    {"a full disk, in place",
     Scenarios[2],
     "WriteFile",
     3,
     ERROR_DISK_FULL,
     {},
     "I/O error 112",
     false},
    {"a full disk as the replacement is flushed",
     Scenarios[1],
     "FlushFileBuffers",
     1,
     ERROR_DISK_FULL,
     {},
     "I/O error 112",
     false},
    // As while another handle (this run's own) keeps the old file from
    // being removed: tried again once that handle is closed.
    {"ReplaceFileW could not remove the old file",
     Scenarios[1],
     "ReplaceFileW",
     1,
     ERROR_UNABLE_TO_REMOVE_REPLACED,
     {},
     "",
     true},
    {"ReplaceFileW took the old file away but could not rename the replacement", Scenarios[1],
     "ReplaceFileW", 1, ERROR_UNABLE_TO_MOVE_REPLACEMENT, [] { fs::remove(Name); }, "", true},
    {"ReplaceFileW moved the old file to another name and could not move the replacement",
     Scenarios[1], "ReplaceFileW", 1, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
     [] { fs::rename(Name, "moved-aside.tmp"); }, "", true},
};

TEST(WindowsFileFaults, CallsAnsweredAsWindowsAnswersThem) {
  ScratchDirectory scratch;
  const std::string whole = Program(100);
  for (const Answer &row : Answers) {
    PutOldFile(row.Way);
    FaultPlan plan{LibraryCalls(), row.At, row.Error, {}, row.Call, row.AsItFails};
    std::string error;
    {
      const testing::CallsInUse answered(testing::CallsFollowing(plan));
      error = ErrorOfRun(whole);
    }
    ASSERT_EQ(plan.FailedCall(), row.Call) << row.Name;
    EXPECT_EQ(error, row.Text) << row.Name;
    DirectoryListing left = ListDirectory();
    left.erase("moved-aside.tmp");
    DirectoryListing expected;
    if (row.EndsWhole || row.Way.OldFile)
      expected[Name] = row.EndsWhole ? whole : Previous;
    if (row.Way.SecondHardLink)
      expected[OtherName] = expected[Name];
    EXPECT_EQ(left, expected) << row.Name;
  }
}

// CreateFileW as Windows answers it on a write-protected medium (a disk
// whose write-protect switch is set, a volume made read-only): a handle
// that would write, remove or create is refused with ERROR_WRITE_PROTECT,
// one that only reads or looks is given.
HANDLE OpenOnAWriteProtectedMedium(LPCWSTR name, DWORD access, DWORD share,
                                   LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                   HANDLE model) {
  constexpr DWORD Changing = GENERIC_WRITE | GENERIC_ALL | DELETE | FILE_WRITE_DATA |
                             FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA;
  if ((access & Changing) != 0 || disposition != OPEN_EXISTING) {
    SetLastError(ERROR_WRITE_PROTECT);
    return INVALID_HANDLE_VALUE;
  }
  return LibraryCalls().CreateFileW(name, access, share, security, disposition, flags, model);
}

// A write-protected medium refuses a new file, one over an old file and one
// written in place alike, as access denied (as a read-only mount is on
// Linux), and the old file stays as it was.
TEST(WindowsFileFaults, WriteProtectedMediumIsAccessDenied) {
  ScratchDirectory scratch;
  for (const Scenario &scenario : Scenarios) {
    PutOldFile(scenario);
    SystemCalls calls = LibraryCalls();
    calls.CreateFileW = OpenOnAWriteProtectedMedium;
    std::string error;
    {
      const testing::CallsInUse writeProtected(calls);
      error = ErrorOfRun(Program(100));
    }
    EXPECT_EQ(error, "File access denied") << scenario.Name;
    DirectoryListing expected;
    if (scenario.OldFile)
      expected[Name] = Previous;
    if (scenario.SecondHardLink)
      expected[OtherName] = Previous;
    EXPECT_EQ(ListDirectory(), expected) << scenario.Name;
  }
}

// ReplaceFileW as file systems answer it that cannot remove a file while
// any handle is open on it: ERROR_UNABLE_TO_REMOVE_REPLACED, both files
// keeping their names. Counts its refusals.
int Refusals = 0;

BOOL ReplaceOnlyUnopenedFiles(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                              LPVOID exclude, LPVOID reserved) {
  const HANDLE alone = CreateFileW(replaced, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (alone == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
    ++Refusals;
    SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
    return FALSE;
  }
  CloseHandle(alone);
  return LibraryCalls().ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}

// There the run lets go of the old file at the last moment and replaces it;
// another program that holds it open (not sharing its removal) has the run
// refused before it writes, and keeps the file as it was.
TEST(WindowsFileFaults, FileSystemsThatCannotRemoveOpenFilesStillGetTheWholeFile) {
  ScratchDirectory scratch;
  const std::string whole = Program(100);
  for (const bool otherReader : {false, true}) {
    PutOldFile(Scenarios[1]);
    const HANDLE reader =
        otherReader ? CreateFileW(L"quelm.tap", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                    : nullptr;
    Refusals = 0;
    SystemCalls calls = LibraryCalls();
    calls.ReplaceFileW = ReplaceOnlyUnopenedFiles;
    std::string error;
    {
      const testing::CallsInUse strict(calls);
      error = ErrorOfRun(whole);
    }
    if (otherReader)
      CloseHandle(reader);
    EXPECT_EQ(Refusals, otherReader ? 0 : 1) << otherReader;
    EXPECT_EQ(error, otherReader ? "I/O error 32" : "") << otherReader;
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{Name, otherReader ? Previous : whole}}))
        << otherReader;
  }
}

// The calls of a run that write, flush, cut or close its files, as
// "<call> <file>", the replacement called "replacement"; a handle's close
// only once it was written (not the handles that only look).
std::vector<std::string> Recorded;
std::set<HANDLE> WrittenHandles;

bool EndsWith(const std::string &name, const std::string &end) {
  return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

std::string Called(const std::string &name) {
  if (EndsWith(name, ".journal-new"))
    return "new journal";
  if (EndsWith(name, ".journal"))
    return "journal";
  return name.rfind(".korvane.", 0) == 0 ? "replacement" : name;
}

std::string Called(const wchar_t *path) {
  std::wstring name(path);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  return Called(std::string(name.begin(), name.end()));
}

SystemCalls RecordingCalls() {
  SystemCalls calls = LibraryCalls();
  calls.WriteFile = [](HANDLE file, LPCVOID bytes, DWORD length, LPDWORD written,
                       LPOVERLAPPED overlapped) {
    Recorded.push_back("WriteFile " + Called(testing::NameOfHandle(file)));
    WrittenHandles.insert(file);
    return LibraryCalls().WriteFile(file, bytes, length, written, overlapped);
  };
  calls.SetEndOfFile = [](HANDLE file) {
    Recorded.push_back("SetEndOfFile " + Called(testing::NameOfHandle(file)));
    WrittenHandles.insert(file);
    return LibraryCalls().SetEndOfFile(file);
  };
  calls.FlushFileBuffers = [](HANDLE file) {
    Recorded.push_back("FlushFileBuffers " + Called(testing::NameOfHandle(file)));
    return LibraryCalls().FlushFileBuffers(file);
  };
  calls.CloseHandle = [](HANDLE file) {
    if (WrittenHandles.erase(file) == 1)
      Recorded.push_back("CloseHandle " + Called(testing::NameOfHandle(file)));
    return LibraryCalls().CloseHandle(file);
  };
  calls.ReplaceFileW = [](LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                          LPVOID exclude, LPVOID reserved) {
    Recorded.push_back("ReplaceFileW " + Called(replaced) + " by " + Called(replacement));
    return LibraryCalls().ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
  };
  calls.MoveFileExW = [](LPCWSTR from, LPCWSTR to, DWORD flags) {
    const bool whole = (flags & MOVEFILE_WRITE_THROUGH) != 0;
    Recorded.push_back("MoveFileExW " + Called(from) + " to " + Called(to) +
                       (whole ? ", written through" : ""));
    return LibraryCalls().MoveFileExW(from, to, flags);
  };
  return calls;
}

// The calls on the program's file, its replacement and the journal of a file
// written in place (but the journal's close, which a file system may name
// by either of its names) from the first write on, one of each run of equal
// calls.
std::vector<std::string> StoryOfTheWrites() {
  std::vector<std::string> story;
  for (const std::string &call : Recorded) {
    const bool journal = call.find("journal") != std::string::npos;
    const bool ours = call.find(Name) != std::string::npos ||
                      call.find("replacement") != std::string::npos ||
                      (journal && call.rfind("CloseHandle", 0) != 0);
    const bool begun = !story.empty() || call.rfind("WriteFile", 0) == 0;
    if (ours && begun && (story.empty() || story.back() != call))
      story.push_back(call);
  }
  return story;
}

// Writes to quelm.tap fail from the second on, as on a disk that another
// program has just filled.
struct FullFromTheSecondWrite {
  static inline int Writes = 0;

  static SystemCalls Calls() {
    Writes = 0;
    SystemCalls calls = LibraryCalls();
    calls.WriteFile = [](HANDLE file, LPCVOID bytes, DWORD length, LPDWORD written,
                         LPOVERLAPPED overlapped) -> BOOL {
      if (testing::NameOfHandle(file) == Name && ++Writes >= 2) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
      }
      return LibraryCalls().WriteFile(file, bytes, length, written, overlapped);
    };
    return calls;
  }
};

// Old bytes that cannot go back into a file written in place at once stay
// in its journal, which the error names and the next start puts back. The
// program is copied over the file in blocks of a MiB, so that its second
// block meets the full disk, which then refuses the old bytes too.
TEST(WindowsFileFaults, OldBytesThatCannotGoBackStayInTheJournalForTheNextStart) {
  ScratchDirectory scratch;
  testing::StateDirectory state;
  PutOldFile(Scenarios[2]);
  const std::string program = Program(100'000);
  std::string error;
  {
    const testing::CallsInUse full(FullFromTheSecondWrite::Calls());
    // As a run does: a failed write abandons the file.
    error = testing::ErrorTextOf<InOutError>([&] {
      TextFile file(Name);
      try {
        file.Write(program.data(), program.size());
        file.Close();
      } catch (const InOutError &) {
        file.Abandon();
        throw;
      }
    });
  }
  const std::string said = "I/O error 112. The old content could not be put back; it is kept in ";
  ASSERT_EQ(error.substr(0, said.size()), said);
  const fs::path kept(error.substr(said.size()));
  EXPECT_EQ(kept.parent_path(), state.Path() / "korvane" / "journals");
  ASSERT_EQ(state.Journals().count(kept.filename().string()), 1u);
  EXPECT_NE(ReadFile(Name), Previous);

  const std::vector<std::string> rolledBack = RollBackCutOffRuns();
  ASSERT_EQ(rolledBack.size(), 1u);
  EXPECT_EQ(fs::path(rolledBack[0]).filename(), Name);
  EXPECT_EQ(ListDirectory(), (DirectoryListing{{Name, Previous}, {OtherName, Previous}}));
  EXPECT_EQ(state.Journals(), DirectoryListing{});
}

// The new bytes are flushed before anything gives them the name, and the
// replacement is closed (ReplaceFileW opens it unshared); the move to a new
// name is written through. In place, the program goes into a replacement
// too and is copied over the file at the end, once the old bytes are in a
// journal that is flushed and moved into place written through; the copy
// is cut to its length and flushed; an abandoned run leaves the file
// untouched.
TEST(WindowsFileFaults, SuccessfulRunFlushesTheNewBytesBeforeTheyTakeTheName) {
  const struct {
    const char *Name;
    Scenario Way;
    bool Abandoned;
    std::vector<std::string> Story;
  } rows[] = {
      {"to a new name",
       Scenarios[0],
       false,
       {"WriteFile replacement", "FlushFileBuffers replacement", "CloseHandle replacement",
        "MoveFileExW replacement to quelm.tap, written through"}},
      {"over an existing file",
       Scenarios[1],
       false,
       {"WriteFile replacement", "FlushFileBuffers replacement", "CloseHandle replacement",
        "ReplaceFileW quelm.tap by replacement"}},
      {"in place",
       Scenarios[2],
       false,
       {"WriteFile replacement", "WriteFile new journal", "FlushFileBuffers new journal",
        "MoveFileExW new journal to journal, written through", "WriteFile quelm.tap",
        "SetEndOfFile quelm.tap",
        "FlushFileBuffers quelm.tap", "CloseHandle replacement", "CloseHandle quelm.tap"}},
      {"in place, abandoned", Scenarios[2], true, {}},
  };
  for (const auto &row : rows) {
    ScratchDirectory scratch;
    PutOldFile(row.Way);
    Recorded.clear();
    WrittenHandles.clear();
    {
      const testing::CallsInUse recording(RecordingCalls());
      TextFile file(Name);
      const std::string program = Program(100);
      file.Write(program.data(), program.size());
      if (row.Abandoned)
        file.Abandon();
      else
        file.Close();
    }
    EXPECT_EQ(StoryOfTheWrites(), row.Story) << row.Name;
    EXPECT_EQ(ReadFile(Name), row.Abandoned ? Previous : Program(100)) << row.Name;
  }
}

} // namespace
} // namespace korvane
