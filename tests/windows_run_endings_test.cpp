// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs on Windows: every way a run ends leaves "quelm.tap" as it was
// or holding the whole new program, and the disk's space is asked where the
// file would be written.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

#include "command/generate_command.h"
#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "runtime/floating_point_error.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/recording_messages.h"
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
using testing::WriteFile;

constexpr const char *Previous = "(previous program)\r\nM30\r\n";

// Views that stop the run with a floating-point error at their FailAt-th
// point (never, when 0).
class FailingViews : public ViewSink {
public:
  explicit FailingViews(std::size_t failAt) : FailAt(failAt) {}
  void Clear() override {}
  void Prepare(double, double, double) override {}
  void BeginPass(Plane, bool) override {}
  void AddPoint(const PathPoint &) override {
    if (++Points == FailAt)
      ThrowFloatingPointError(FloatingPointFault::InvalidOperation);
  }
  void EndPass(Plane, bool) override {}

private:
  std::size_t FailAt;
  std::size_t Points = 0;
};

// Stops the run at the report numbered StopAt (never, when 0; at the first
// report of the whole run done, the last moment before the file takes its
// name, when LastMoment).
class StoppingObserver : public RunObserver {
public:
  static constexpr int LastMoment = -1;
  explicit StoppingObserver(int stopAt) : StopAt(stopAt) {}
  bool KeepRunning(double fraction) override {
    ++Reports;
    return Reports != StopAt && !(StopAt == LastMoment && fraction >= 1);
  }

private:
  int StopAt;
  int Reports = 0;
};

const GenerationParameters Parameters{"30", "2", "2", "40", "0,5", {true, true, true}};

class WindowsRunEndingsTest : public ::testing::Test {
protected:
  void SetUp() override { SetDecimalSeparator(','); }

  // The error text of a run, "" when it completes, "cancelled" when stopped.
  std::string RunError(ViewSink *views, RunObserver *observer,
                       FreeSpaceProbe space = testing::Unlimited) {
    try {
      return testing::ErrorTextOf<UserError>([&] {
        Generate(Parameters, views, Messages, {testing::FixedSeed, space, observer});
      });
    } catch (const RunCancelled &) {
      return "cancelled";
    }
  }

  std::string UndisturbedProgram() {
    ScratchDirectory elsewhere;
    Generate(Parameters, nullptr, Messages, {testing::FixedSeed, testing::Unlimited});
    return ReadFile(ProgramFile::FileName);
  }

  ScratchDirectory Scratch;
  testing::StateDirectory State;
  testing::RecordingMessages Messages;
};

// Only a completed run changes the directory, and then only by the whole
// new program under the old name (or names, for a file of two).
TEST_F(WindowsRunEndingsTest, OnlyACompletedRunChangesTheDirectory) {
  const struct {
    const char *Name;
    std::size_t ViewsFailAt;
    int StopAt;
    const char *WriteFails; // a call answered with ERROR_DISK_FULL
    const char *Error;
  } endings[] = {
      {"completed", 0, 0, nullptr, ""},
      {"cancelled at the second report", 0, 2, nullptr, "cancelled"},
      {"cancelled some blocks into the file", 0, 8, nullptr, "cancelled"},
      {"cancelled once the file is whole on the disk", 0, StoppingObserver::LastMoment, nullptr,
       "cancelled"},
      {"floating-point error mid-run", 30000, 0, nullptr, "Invalid floating point operation"},
      {"disk full mid-run", 0, 0, "WriteFile", "I/O error 112"},
      {"disk full as the file is flushed", 0, 0, "FlushFileBuffers", "I/O error 112"},
  };
  const std::string whole = UndisturbedProgram();
  for (const bool secondName : {false, true}) {
    for (const auto &ending : endings) {
      for (const auto &[name, bytes] : ListDirectory())
        fs::remove(name);
      WriteFile(ProgramFile::FileName, Previous);
      if (secondName)
        fs::create_hard_link(ProgramFile::FileName, "second-name.tap");
      const DirectoryListing before = ListDirectory();
      FailingViews views(ending.ViewsFailAt);
      StoppingObserver observer(ending.StopAt);
      testing::FaultPlan plan{LibraryCalls(), 0, ERROR_DISK_FULL, {}, "", {}};
      if (ending.WriteFails != nullptr) {
        plan.Only = ending.WriteFails;
        plan.FailAt = *ending.WriteFails == 'W' ? 2 : 1;
      }
      std::string error;
      {
        const testing::CallsInUse calls(testing::CallsFollowing(plan));
        error = RunError(&views, &observer);
      }
      const std::string where = std::string(ending.Name) + (secondName ? ", in place" : "");
      EXPECT_EQ(error, ending.Error) << where;
      DirectoryListing expected = before;
      if (*ending.Error == '\0')
        for (auto &[name, bytes] : expected)
          bytes = whole;
      EXPECT_EQ(ListDirectory(), expected) << where;
    }
  }
}

// A run whose program cannot fit the space Windows reports for the file's
// directory is refused before anything is written.
TEST_F(WindowsRunEndingsTest, RunThatCannotFitTheReportedSpaceTouchesNothing) {
  static ULONGLONG available;
  SystemCalls calls = LibraryCalls();
  calls.GetDiskFreeSpaceExW = [](LPCWSTR, PULARGE_INTEGER free, PULARGE_INTEGER total,
                                 PULARGE_INTEGER) {
    free->QuadPart = available;
    total->QuadPart = 1ull << 40;
    return TRUE;
  };
  const testing::CallsInUse small(calls);
  WriteFile(ProgramFile::FileName, Previous);
  available = 1000;
  EXPECT_EQ(RunError(nullptr, nullptr, SpaceForFile),
            "A fájl legalább 475 kB lenne, de csak 1 kB hely szabad.");
  EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, Previous}}));
  available = 1ull << 30;
  EXPECT_EQ(RunError(nullptr, nullptr, SpaceForFile), "");
}

} // namespace
} // namespace korvane
