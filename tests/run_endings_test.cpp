// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command/generate_command.h"
#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "runtime/floating_point_error.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/small_disk.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryListing;
using testing::ListDirectory;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

using testing::FixedSeed;
using testing::Unlimited;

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

// Runs a callback at every progress report and stops the run at the
// report numbered StopAt (never, when 0; at the first report of the whole
// run done, when LastMoment).
class ScriptedObserver : public RunObserver {
public:
  static constexpr int LastMoment = -1;
  bool KeepRunning(double fraction) override {
    ++Reports;
    if (AtReport)
      AtReport(Reports);
    return Reports != StopAt && !(StopAt == LastMoment && fraction >= 1);
  }
  std::function<void(int)> AtReport;
  int StopAt = 0;
  int Reports = 0;
};

// A file-size limit for the object's lifetime, with SIGXFSZ ignored as
// Korvane's entry points ignore it, so the write fails instead.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) : Handler(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &Saved);
    rlimit limit = Saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, Handler);
  }

private:
  void (*Handler)(int);
  rlimit Saved{};
};

GenerationParameters Turns(const char *revolutions) {
  return {"30", "2", "2", revolutions, "0,5", {true, true, true}};
}

class RunEndingsTest : public ::testing::Test {
protected:
  void SetUp() override { SetDecimalSeparator(','); }

  // The error text of a run, "" when it completes, "cancelled" when stopped.
  std::string RunError(const GenerationParameters &parameters, ViewSink *views = nullptr) {
    try {
      return testing::ErrorTextOf<UserError>([&] {
        Generate(parameters, views, Messages, {FixedSeed, Unlimited, &Observer});
      });
    } catch (const RunCancelled &) {
      return "cancelled";
    }
  }

  // The program the same run writes undisturbed, into a directory of its own.
  std::string UndisturbedProgram(const GenerationParameters &parameters) {
    ScratchDirectory elsewhere;
    Generate(parameters, nullptr, Messages, {FixedSeed, Unlimited});
    return ReadFile(ProgramFile::FileName);
  }

  ScratchDirectory Scratch;
  testing::RecordingMessages Messages;
  ScriptedObserver Observer;
};

// Every way a run can end: only a completed run changes the directory, and
// then only by the whole new program under the old name.
TEST_F(RunEndingsTest, OnlyACompletedRunChangesTheDirectory) {
  struct Ending {
    const char *Name;
    std::size_t ViewsFailAt;
    int StopAtReport;
    rlim_t FileSizeLimit;
    const char *Error;
  } endings[] = {
      {"completed", 0, 0, RLIM_INFINITY, ""},
      {"cancelled at the second report", 0, 2, RLIM_INFINITY, "cancelled"},
      {"cancelled some blocks into the file", 0, 8, RLIM_INFINITY, "cancelled"},
      {"cancelled once the file is whole on the disk, before it takes the name", 0,
       ScriptedObserver::LastMoment, RLIM_INFINITY, "cancelled"},
      {"write error after 20000 bytes", 0, 0, 20000, "I/O error 223"},
      {"write error after 600000 bytes", 0, 0, 600000, "I/O error 223"},
      {"floating-point error mid-run", 30000, 0, RLIM_INFINITY, "Invalid floating point operation"},
  };
  // Replaced, and written in place for its second name.
  const char *secondNames[] = {nullptr, "second-name.tap"};
  const GenerationParameters parameters = Turns("40");
  const std::string whole = UndisturbedProgram(parameters);
  for (const char *secondName : secondNames) {
    for (const Ending &ending : endings) {
      fs::remove(ProgramFile::FileName);
      WriteFile(ProgramFile::FileName, Previous);
      if (secondName != nullptr && !fs::exists(secondName))
        fs::create_hard_link(ProgramFile::FileName, secondName);
      const DirectoryListing before = ListDirectory();
      Observer = {};
      Observer.StopAt = ending.StopAtReport;
      FailingViews views(ending.ViewsFailAt);
      std::string error;
      {
        FileSizeLimit limit(ending.FileSizeLimit);
        error = RunError(parameters, &views);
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

TEST_F(RunEndingsTest, FullDiskLeavesTheOldProgram) {
  testing::SmallDisk disk("disk", 64);
  if (!disk.Mounted())
    GTEST_SKIP() << "no file system can be mounted here";
  fs::current_path("disk");
  WriteFile(ProgramFile::FileName, Previous);
  const DirectoryListing before = ListDirectory();
  EXPECT_EQ(RunError(Turns("20")), "I/O error 112");
  EXPECT_EQ(ListDirectory(), before);
  fs::current_path(Scratch.Path());
}

// Another program that empties or removes "quelm.tap" during the run cannot
// make the run end in anything but the whole new program.
TEST_F(RunEndingsTest, FileTruncatedOrRemovedMidRunEndsWhole) {
  const GenerationParameters parameters = Turns("20");
  const std::string whole = UndisturbedProgram(parameters);
  const std::function<void(int)> meddlers[] = {
      [](int) { truncate(ProgramFile::FileName, 0); },
      [](int) { fs::remove(ProgramFile::FileName); },
      [](int) { WriteFile(ProgramFile::FileName, "someone else's\r\n"); },
  };
  for (const auto &meddle : meddlers) {
    WriteFile(ProgramFile::FileName, Previous);
    Observer = {};
    Observer.AtReport = meddle;
    EXPECT_EQ(RunError(parameters), "");
    EXPECT_GT(Observer.Reports, 0);
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, whole}}));
  }
}

TEST_F(RunEndingsTest, SecondRunIntoTheSameFileIsRefusedWhileOneWrites) {
  WriteFile(ProgramFile::FileName, Previous);
  std::string secondError;
  Observer.AtReport = [&](int report) {
    if (report == 1)
      secondError = RunError(Turns("1"));
  };
  EXPECT_EQ(RunError(Turns("20")), "");
  EXPECT_EQ(secondError, "I/O error 32");
}

} // namespace
} // namespace korvane
