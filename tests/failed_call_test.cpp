// SPDX-License-Identifier: GPL-3.0-or-later
// A failed system call, planted through the table: the window's text is the
// error's own, and the command line tells that text and then, on a line of
// its own, the call and the file; a call that a signal interrupts is made
// again and the run ends as if nothing had happened.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/generate_command_line.h"
#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "tests/program_runs.h"
#include "tests/scratch_directory.h"
#include "tests/state_directory.h"
#include "tests/system_call_faults.h"

namespace korvane {
namespace {

using testing::ErrorOfRun;
using testing::FaultPlan;
using testing::Previous;
using testing::ReadFile;
using testing::WriteFile;

// What `korvane generate --quiet` writes on standard error, run in this
// process so that the plan's table is the one in use.
std::string CommandLineError() {
  std::FILE *caught = std::tmpfile();
  std::fflush(stderr);
  const int kept = ::dup(STDERR_FILENO);
  ::dup2(::fileno(caught), STDERR_FILENO);
  std::vector<std::string> words{"korvane", "generate", "--quiet", "--seed", "1"};
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  RunGenerateCommand(static_cast<int>(words.size()), argv.data());
  std::fflush(stderr);
  ::dup2(kept, STDERR_FILENO);
  ::close(kept);
  std::string text;
  std::rewind(caught);
  for (int character; (character = std::fgetc(caught)) != EOF;)
    text += static_cast<char>(character);
  std::fclose(caught);
  return text;
}

struct CallFault {
  const char *Call; // the table's entry
  int Error;
  bool UnnamedFiles;
  const char *BoxText;  // the window's, the design's own
  const char *CallLine; // the command line's second line
};

// The texts written out here, not asked of the code's mapping.
constexpr CallFault Faults[] = {
    {"Sync", EIO, true, "I/O error 10005", "  fsync quelm.tap: Input/output error\n"},
    {"Write", EIO, true, "I/O error 10005", "  write quelm.tap: Input/output error\n"},
    {"RenameAt", EIO, false, "I/O error 10005", "  renameat2 quelm.tap: Input/output error\n"},
    {"OpenAt", EACCES, true, "File access denied", "  openat .: Permission denied\n"},
};

class FailedCallTest : public ::testing::Test {
protected:
  void SetUp() override { SetDecimalSeparator(','); }
  testing::ScratchDirectory Scratch;
  testing::StateDirectory State;
};

TEST_F(FailedCallTest, TheCommandLineNamesTheCallAndTheFileAfterTheErrorsText) {
  for (const CallFault &fault : Faults) {
    const SystemCalls base = fault.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles();
    for (const bool window : {true, false}) {
      WriteFile(ProgramFile::FileName, Previous);
      SetDecimalSeparator(','); // the command line reads its own from the locale
      FaultPlan plan{base, 1, fault.Error, {}, fault.Call};
      std::string said;
      {
        const testing::CallsInUse faulty(testing::CallsFollowing(plan));
        said = window ? ErrorOfRun() : CommandLineError();
      }
      ASSERT_EQ(plan.FailedCall(), fault.Call) << said;
      const std::string expected =
          window ? std::string(fault.BoxText)
                 : std::string("korvane: quelm.tap: ") + fault.BoxText + ".\n" + fault.CallLine;
      EXPECT_EQ(said, expected) << fault.Call;
      EXPECT_EQ(ReadFile(ProgramFile::FileName), Previous) << fault.Call;
    }
  }
}

// Each kind of call that a signal may interrupt, interrupted at its first
// call: the run goes on to the whole new program.
struct Interruption {
  const char *Call;
  bool UnnamedFiles;
  bool InPlace; // a second name makes the run write in place, through the journal
};

constexpr Interruption Interruptions[] = {
    {"Write", true, false},
    {"WholeLock", true, false},
    {"RandomBytes", false, false},
    {"WriteAt", true, true},
    {"ReadAt", true, true},
};

TEST_F(FailedCallTest, AnInterruptedCallIsMadeAgain) {
  WriteFile(ProgramFile::FileName, Previous);
  ASSERT_EQ(ErrorOfRun(), "");
  const std::string whole = ReadFile(ProgramFile::FileName);
  for (const Interruption &row : Interruptions) {
    ::unlink(ProgramFile::FileName);
    ::unlink("other-name.tap");
    WriteFile(ProgramFile::FileName, Previous);
    if (row.InPlace) {
      ASSERT_EQ(::link(ProgramFile::FileName, "other-name.tap"), 0);
    }
    FaultPlan plan{row.UnnamedFiles ? LibraryCalls() : testing::WithoutUnnamedFiles(), 1, EINTR,
                   {}, row.Call};
    std::string error;
    {
      const testing::CallsInUse faulty(testing::CallsFollowing(plan));
      error = ErrorOfRun();
    }
    ASSERT_EQ(plan.FailedCall(), row.Call);
    EXPECT_EQ(error, "") << row.Call;
    EXPECT_EQ(ReadFile(ProgramFile::FileName), whole) << row.Call;
  }
}

} // namespace
} // namespace korvane
