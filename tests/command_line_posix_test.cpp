// SPDX-License-Identifier: GPL-3.0-or-later
// `korvane` as POSIX systems run it: signals, process groups, resource
// limits, terminals, descriptors and names as bytes.
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/rollback_journal.h"
#include "generation/program_file.h"
#include "tests/child_process.h"
#include "tests/command_line.h"
#include "tests/directory_listing.h"
#include "tests/headless_environment.h"
#include "tests/scratch_directory.h"
#include "tests/soon.h"
#include "tests/state_directory.h"
#include "tests/stopped_terminal.h"
#include "tests/unfinished_file.h"
#include "tests/unnamed_copy.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::Command;
using testing::DirectoryListing;
using testing::ExitStatus;
using testing::ListDirectory;
using testing::ReadFile;
using testing::RunProgram;
using testing::ScratchDirectory;
using testing::Success;
using testing::WriteFile;

constexpr const char *Previous = testing::PreviousProgram;
constexpr const char *Comma = "hu_HU.UTF-8";
// The program a cut-off run had begun to write over the previous one.
constexpr const char *NewProgram = "G1 X1 Y2 Z3\r\nM30\r\n";

class CommandLinePosixTest : public ::testing::Test {
protected:
  std::vector<std::string> Headless(const std::string &locale) {
    return testing::Headless(Locale, locale);
  }
  void CheckCancelSignals(bool inPlace);

  testing::LocaleGuard Locale;
  ScratchDirectory Scratch;
};

// Waits until the new program of a file written in place is begun, in an
// unnamed file in the state directory.
bool WrittenAside(const testing::StateDirectory &state) {
  return testing::UnfinishedFileOpens(state.Path() / "korvane");
}

// Each signal that would end the program, caught to stop the run or left at
// its default (a fault, an abort), ends it, leaves the old file and nothing
// else once the next start has looked for journals, and the program dies of
// it; for a file written in place (one of two hard links) also when the
// signal comes twice. The run's bar goes to a stopped terminal, so the run is
// still going when the signal comes. The two ways are two tests, which a
// loaded machine runs side by side.
void CommandLinePosixTest::CheckCancelSignals(bool inPlace) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const testing::StateDirectory state;
  const std::string large(4000000, 'o');
  const int signals[] = {SIGINT,  SIGTERM,   SIGHUP,    SIGQUIT,      SIGALRM,
                         SIGUSR1, SIGUSR2,   SIGVTALRM, SIGPROF,      SIGXCPU,
                         SIGPWR,  SIGSTKFLT, SIGRTMIN,  SIGRTMIN + 1, SIGRTMAX,
                         SIGILL,  SIGTRAP,   SIGABRT,   SIGBUS,       SIGFPE,
                         SIGSEGV, SIGIO,     SIGSYS};
  for (const int signal : signals) {
    fs::remove("second-name.tap");
    const std::string previous = inPlace ? large : Previous;
    WriteFile(ProgramFile::FileName, previous);
    DirectoryListing expected{{ProgramFile::FileName, previous}};
    if (inPlace) {
      fs::create_hard_link(ProgramFile::FileName, "second-name.tap");
      expected["second-name.tap"] = previous;
    }
    testing::StoppedTerminal terminal;
    const pid_t child = testing::StartProgram(Command({"--revolutions", "100000"}),
                                              Headless(Comma), terminal.Side());
    ASSERT_TRUE(inPlace ? WrittenAside(state) : testing::UnfinishedFileOpens());
    kill(child, signal);
    if (inPlace)
      kill(child, signal);
    terminal.Start();
    EXPECT_EQ(testing::WaitForExit(child), ExitStatus::KilledBy(signal)) << signal;
    EXPECT_EQ(RunProgram(Command({"--help"}), Headless(Comma)).Error, "") << signal;
    EXPECT_EQ(ListDirectory(), expected) << signal << (inPlace ? " in place" : "");
    EXPECT_EQ(state.Journals(), DirectoryListing{}) << signal;
  }
}

TEST_F(CommandLinePosixTest, CancelSignalsStopAReplacingRunAndKillTheProgram) {
  CheckCancelSignals(false);
}

TEST_F(CommandLinePosixTest, CancelSignalsStopARunInPlaceAndKillTheProgram) {
  CheckCancelSignals(true);
}

// A start of `korvane generate` or `korvane stats` first gives a file that
// a cut-off run had begun to write over its old program back, and says so.
TEST_F(CommandLinePosixTest, AStartRollsBackWhatACutOffRunLeftAndSaysSo) {
  const testing::StateDirectory state;
  const std::string path = fs::absolute(ProgramFile::FileName).string();
  for (const std::vector<std::string> &start :
       {Command({"--help"}), std::vector<std::string>{KORVANE_PROGRAM, "stats", "--help"}}) {
    WriteFile(ProgramFile::FileName, Previous);
    const int file = open(ProgramFile::FileName, O_RDWR | O_CLOEXEC);
    const int program = testing::UnnamedCopy(NewProgram);
    {
      const RollbackJournal cutOff(file, path, program);
      ASSERT_EQ(pwrite(file, "G1 X1", 5, 0), 5);
    }
    close(program);
    close(file);
    const testing::ProgramResult result = RunProgram(start, Headless(Comma));
    EXPECT_EQ(result.Status, Success) << start[1];
    EXPECT_EQ(result.Error, "korvane: " + path +
                                ": a run that was cut off had begun to write over it; its old "
                                "program is back.\n")
        << start[1];
    EXPECT_EQ(ReadFile(ProgramFile::FileName), Previous) << start[1];
    EXPECT_EQ(state.Journals(), DirectoryListing{}) << start[1];
    EXPECT_EQ(RunProgram(start, Headless(Comma)).Error, "") << start[1];
  }
}

// The window's start rolls back too, before the window can start a run.
TEST_F(CommandLinePosixTest, TheWindowsStartRollsBackWhatACutOffRunLeft) {
  const testing::StateDirectory state;
  WriteFile(ProgramFile::FileName, Previous);
  const int file = open(ProgramFile::FileName, O_RDWR | O_CLOEXEC);
  const int program = testing::UnnamedCopy(NewProgram);
  {
    const RollbackJournal cutOff(file, fs::absolute(ProgramFile::FileName).string(), program);
    ASSERT_EQ(pwrite(file, "G1 X1", 5, 0), 5);
  }
  close(program);
  close(file);
  std::vector<std::string> environment = Headless(Comma);
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  const pid_t window = testing::StartProgram({KORVANE_PROGRAM}, environment, -1);
  EXPECT_TRUE(testing::Soon([&] {
    return ReadFile(ProgramFile::FileName) == Previous && state.Journals().empty();
  }));
  kill(window, SIGKILL);
  testing::WaitForExit(window);
}

// Help and version that cannot be written fail.
TEST_F(CommandLinePosixTest, AnswersToAFullDeviceFail) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const std::vector<std::string> &arguments :
       {std::vector<std::string>{KORVANE_PROGRAM, "--help"},
        std::vector<std::string>{KORVANE_PROGRAM, "--version"}, Command({"--help"}),
        Command({"--version"})}) {
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    const pid_t child = testing::StartProgram(arguments, Headless("C.UTF-8"), errors[1], full);
    close(errors[1]);
    const std::string error = testing::ReadToEnd(errors[0]);
    close(errors[0]);
    EXPECT_EQ(testing::WaitForExit(child), ExitStatus::Exited(1)) << arguments.back();
    EXPECT_EQ(error, "korvane: standard output: No space left on device\n") << arguments.back();
  }
  close(full);
}

// Names are bytes: two names that differ in a byte that is not UTF-8 are two
// files, an existing one of them is replaced, and each is told as given (in
// JSON, the byte as the escape \udcXX).
TEST_F(CommandLinePosixTest, NamesReachTheFileSystemAsBytes) {
  const std::string first = "a\xe9.tap";
  const std::string second = "a\xe8.tap";
  WriteFile(second, Previous);
  for (const auto &[name, escaped] : {std::pair{first, std::string("a\\udce9.tap")},
                                      std::pair{second, std::string("a\\udce8.tap")}}) {
    const auto result =
        RunProgram(Command({"--seed", "5", "--output", name, "--json"}), Headless(Comma));
    ASSERT_EQ(result.Status, Success) << result.Error;
    EXPECT_EQ(result.Error.rfind("korvane: wrote " + name + " (", 0), 0u) << result.Error;
    EXPECT_EQ(result.Output.rfind("{\"file\": \"" + escaped + "\", \"seed\": 5,", 0), 0u)
        << result.Output;
  }
  const DirectoryListing listing = ListDirectory();
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(listing.at(first), listing.at(second));
  EXPECT_EQ(listing.at(first).substr(listing.at(first).size() - 5), "M30\r\n");
}

// A name whose links lead on past the kernel's limit, or round a loop, is
// told on a second line, since its number (the one Windows gives a name it
// cannot resolve) names no cause; nothing is written.
TEST_F(CommandLinePosixTest, ANameOfTooManyLinksIsToldAsSuch) {
  fs::create_symlink("loop-b", "loop-a");
  fs::create_symlink("loop-a", "loop-b");
  const auto result =
      RunProgram(Command({"--seed", "1", "-q", "--output", "loop-a"}), Headless(Comma));
  EXPECT_EQ(result.Status, ExitStatus::Exited(1));
  EXPECT_EQ(result.Error,
            "korvane: loop-a: I/O error 1921.\n"
            "  the name leads through more than 40 symbolic links, or round a loop of them\n");
  EXPECT_EQ(ListDirectory(),
            (DirectoryListing{{"loop-a", "<link to loop-b>"}, {"loop-b", "<link to loop-a>"}}));
}

// A file beyond the size limit ends the run with its error, not with
// SIGXFSZ, and leaves the old file: where the limit falls among the bytes
// the writer thread writes, and where it falls in the last piece, which the
// run's own thread writes (seed 21's one revolution is 27,679 bytes, and the
// limit of 27 KiB cuts its last 31).
TEST_F(CommandLinePosixTest, FileSizeLimitEndsTheRunWithAnError) {
  const struct {
    const char *Blocks;
    const char *Seed;
    const char *Revolutions;
  } rows[] = {{"8", "1", "20"}, {"27", "21", "1"}};
  for (const auto &row : rows) {
    WriteFile(ProgramFile::FileName, Previous);
    const auto result =
        RunProgram({"/bin/bash", "-c",
                    std::string("ulimit -f ") + row.Blocks + "; exec '" + KORVANE_PROGRAM +
                        "' generate --seed " + row.Seed + " --revolutions " + row.Revolutions},
                   Headless(Comma));
    EXPECT_EQ(result.Status, ExitStatus::Exited(1)) << row.Blocks;
    EXPECT_EQ(result.Error, "korvane: quelm.tap: I/O error 223.\n  write quelm.tap: File too large\n")
        << row.Blocks;
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, Previous}})) << row.Blocks;
  }
}

// A shell stops a loop when its command dies of the SIGINT that the terminal
// sent the whole group; the file of the cancelled run stays as it was.
TEST_F(CommandLinePosixTest, InterruptStopsAShellLoop) {
  WriteFile(ProgramFile::FileName, Previous);
  const std::string loop = std::string("for s in 1 2 3; do echo $s >> started; '") +
                           KORVANE_PROGRAM + "' generate --seed $s --revolutions 100000; done";
  testing::StoppedTerminal terminal;
  const pid_t shell =
      testing::StartProgram({"/bin/bash", "-c", loop}, Headless(Comma), terminal.Side(), -1, true);
  ASSERT_TRUE(testing::UnfinishedFileOpens());
  kill(-shell, SIGINT);
  terminal.Start();
  EXPECT_EQ(testing::WaitForExit(shell), ExitStatus::KilledBy(SIGINT));
  EXPECT_EQ(ListDirectory(),
            (DirectoryListing{{ProgramFile::FileName, Previous}, {"started", "1\n"}}));
}

// Under nohup (or any starter that ignores a signal) the signal stays
// ignored: a hangup does not stop the run.
TEST_F(CommandLinePosixTest, SignalTheStarterIgnoresStaysIgnored) {
  const std::string ignoring = std::string("trap '' HUP; exec '") + KORVANE_PROGRAM +
                               "' generate --planes xy --revolutions 10000";
  testing::StoppedTerminal terminal;
  const pid_t child =
      testing::StartProgram({"/bin/sh", "-c", ignoring}, Headless(Comma), terminal.Side());
  ASSERT_TRUE(testing::UnfinishedFileOpens());
  kill(child, SIGHUP);
  terminal.Start();
  EXPECT_EQ(testing::WaitForExit(child), Success);
  const std::string program = ReadFile(ProgramFile::FileName);
  EXPECT_EQ(program.substr(program.size() - 5), "M30\r\n");
}

// "--output -" writes to standard output that is a file the same bytes as to
// a named file.
TEST_F(CommandLinePosixTest, DashWritesToAFileAsStandardOutput) {
  ASSERT_EQ(RunProgram(Command({"--seed", "77", "--output", "file.tap"}), Headless(Comma)).Status,
            Success);
  const int output = open("output.tap", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(output, 0);
  const pid_t child = testing::StartProgram(Command({"--seed", "77", "--output", "-"}),
                                            Headless(Comma), STDERR_FILENO, output);
  close(output);
  ASSERT_EQ(testing::WaitForExit(child), Success);
  EXPECT_EQ(ReadFile("output.tap"), ReadFile("file.tap"));
}

// Waits until the pipe holds all it can: the writer at its other end is
// held until the test reads.
bool PipeFills(int reader) {
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  return testing::Soon([&] {
    int waiting = 0;
    return ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= capacity;
  });
}

// Started with standard input, output and error closed, the program keeps
// its own pipes and files off descriptors 0 to 2, which hold /dev/null,
// and writes the whole program.
TEST_F(CommandLinePosixTest, OwnFilesStayOffClosedStandardDescriptors) {
  ASSERT_EQ(RunProgram(Command({"--seed", "5", "--revolutions", "20", "--output", "file.tap"}),
                       Headless(Comma))
                .Status,
            Success);
  ASSERT_EQ(mkfifo("held", 0600), 0);
  const int reader = open("held", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string closedStart =
      std::string("exec '") + KORVANE_PROGRAM +
      "' generate --seed 5 --revolutions 20 --quiet --output held <&- >&- 2>&-";
  const pid_t child =
      testing::StartProgram({"/bin/sh", "-c", closedStart}, Headless(Comma), STDERR_FILENO);
  ASSERT_TRUE(PipeFills(reader));
  for (const char *standard : {"0", "1", "2"})
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(child) + "/fd/" + standard), "/dev/null")
        << "descriptor " << standard;
  fcntl(reader, F_SETFL, 0);
  const std::string program = testing::ReadToEnd(reader);
  close(reader);
  EXPECT_EQ(testing::WaitForExit(child), Success);
  EXPECT_EQ(program, ReadFile("file.tap"));
}

// A closed standard output stays closed for what Korvane writes there: the
// outcome asked for as JSON cannot be told, and the command says so and
// fails, though the program file is written.
TEST_F(CommandLinePosixTest, ClosedStandardOutputIsToldAsClosed) {
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  const std::string closedOutput = std::string("exec '") + KORVANE_PROGRAM +
                                   "' generate --seed 5 --quiet --json --output file.tap >&-";
  const pid_t child =
      testing::StartProgram({"/bin/sh", "-c", closedOutput}, Headless(Comma), errors[1]);
  close(errors[1]);
  const std::string error = testing::ReadToEnd(errors[0]);
  close(errors[0]);
  EXPECT_EQ(testing::WaitForExit(child), ExitStatus::Exited(1));
  EXPECT_EQ(error, "korvane: standard output: Bad file descriptor\n");
  EXPECT_EQ(ReadFile("file.tap").substr(ReadFile("file.tap").size() - 5), "M30\r\n");
}

// On a terminal a long run draws its bar.
TEST_F(CommandLinePosixTest, ProgressBarOnATerminal) {
  int terminal = -1;
  int side = -1;
  ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
  const pid_t child =
      testing::StartProgram(Command({"--revolutions", "100000"}), Headless(Comma), side);
  close(side);
  std::string shown;
  char chunk[256];
  while (shown.find(" %") == std::string::npos) {
    const ssize_t got = read(terminal, chunk, sizeof chunk);
    if (got <= 0)
      break;
    shown.append(chunk, static_cast<std::size_t>(got));
  }
  kill(child, SIGINT);
  EXPECT_EQ(testing::WaitForExit(child), ExitStatus::KilledBy(SIGINT));
  close(terminal);
  EXPECT_NE(shown.find("\r["), std::string::npos) << shown;
  EXPECT_NE(shown.find(" %"), std::string::npos) << shown;
}

// Everything a program run to its end showed on a terminal that was its
// standard error.
std::string ShownOnATerminal(const std::vector<std::string> &arguments,
                             const std::vector<std::string> &environment) {
  int terminal = -1;
  int side = -1;
  if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
    return "no terminal";
  const pid_t child = testing::StartProgram(arguments, environment, side);
  close(side);
  std::string shown;
  char chunk[256];
  for (ssize_t got; (got = read(terminal, chunk, sizeof chunk)) > 0;)
    shown.append(chunk, static_cast<std::size_t>(got));
  EXPECT_EQ(testing::WaitForExit(child), Success) << shown;
  close(terminal);
  return shown;
}

// Someone at a terminal who is given a file with decimal commas is told, in
// one line after the summary, that most controllers need a point and how to
// have one; not under --quiet or --json, not for a program with points, nor
// for one that goes to standard output.
TEST_F(CommandLinePosixTest, DecimalCommasInAFileAreHintedAtOnATerminal) {
  const std::string hint = "korvane: quelm.tap has decimal commas; most controllers need a "
                           "decimal point: add --decimal-point (or a --dialect)\r\n";
  const struct {
    const char *Locale;
    std::vector<std::string> Options;
    bool Hinted;
  } rows[] = {
      {Comma, {}, true},
      {Comma, {"--dialect", "ascii"}, true},
      {Comma, {"--quiet"}, false},
      {Comma, {"--json"}, false},
      {Comma, {"--decimal-point"}, false},
      {Comma, {"--dialect", "linuxcnc"}, false},
      {Comma, {"--dialect", "fanuc"}, false},
      {Comma, {"--output", "-"}, false},
      {"en_US.UTF-8", {}, false},
  };
  for (const auto &row : rows) {
    // A short run, its number written as the run reads it.
    const bool point = std::string(row.Locale) != Comma || row.Options == std::vector<std::string>{"--decimal-point"};
    std::vector<std::string> options = row.Options;
    options.insert(options.end(), {"--revolutions", point ? "0.01" : "0,01"});
    const std::string shown = ShownOnATerminal(Command(options), Headless(row.Locale));
    SCOPED_TRACE(row.Locale + (row.Options.empty() ? "" : " " + row.Options.front()));
    const std::size_t at = shown.find(hint);
    EXPECT_EQ(at != std::string::npos, row.Hinted) << shown;
    if (row.Hinted && at != std::string::npos) {
      EXPECT_LT(shown.find("korvane: wrote quelm.tap ("), at) << "after the summary";
      EXPECT_EQ(at + hint.size(), shown.size()) << "the hint is the last line";
    }
  }
}

// Without a display it can use, the window's program says so and how to run
// it; a command does not need one.
TEST_F(CommandLinePosixTest, WindowWithoutADisplayTellsHowToRunIt) {
  const auto window =
      RunProgram({KORVANE_PROGRAM}, {"DISPLAY=:4242", "QT_QPA_PLATFORM=xcb", "PATH=/usr/bin:/bin"});
  EXPECT_EQ(window.Status, ExitStatus::Exited(1));
  EXPECT_EQ(window.Error,
            "Korvane cannot open its window: the display :4242 cannot be used; on a machine "
            "without one, write the program with: korvane generate (or open the window on a "
            "virtual display: xvfb-run korvane)\n");
  const auto command =
      RunProgram({KORVANE_PROGRAM, "genrate"}, {"DISPLAY=:4242", "QT_QPA_PLATFORM=xcb"});
  EXPECT_EQ(command.Status, ExitStatus::Exited(2));
  EXPECT_EQ(command.Error, "korvane: unknown command 'genrate'\nTry 'korvane --help'.\n");
  EXPECT_TRUE(ListDirectory().empty());
}

// Which display the window's program is started for: none named (or an
// empty name) is told at once, before Qt is loaded; a Wayland display alone
// is tried like any other, and this one cannot be used (Qt, where it has a
// Wayland platform, may say more of it first).
TEST_F(CommandLinePosixTest, EveryWayOfNamingADisplayIsTried) {
  const std::string instead = "on a machine without one, write the program with: korvane "
                              "generate (or open the window on a virtual display: xvfb-run "
                              "korvane)\n";
  const std::string none = "Korvane needs a display for its window; " + instead;
  const std::string unusable = "Korvane cannot open its window: the display cannot be used; " +
                               instead;
  const struct {
    std::vector<std::string> Environment;
    std::string Error;
    bool QtMaySpeakFirst;
  } rows[] = {
      {{}, none, false},
      {{"DISPLAY="}, none, false},
      {{"WAYLAND_DISPLAY=wayland-4242"}, unusable, true},
  };
  for (const auto &row : rows) {
    std::vector<std::string> environment = row.Environment;
    environment.push_back("PATH=/usr/bin:/bin");
    const auto result = RunProgram({KORVANE_PROGRAM}, environment);
    EXPECT_EQ(result.Status, ExitStatus::Exited(1)) << result.Error;
    if (row.QtMaySpeakFirst)
      EXPECT_TRUE(result.Error.ends_with("\n" + row.Error) || result.Error == row.Error)
          << result.Error;
    else
      EXPECT_EQ(result.Error, row.Error);
  }
}

// Whether the window's program has come as far as catching the signal: it
// has replaced the command line's program and holds a handler for it.
bool WindowCatches(pid_t process, int signal) {
  const std::string proc = "/proc/" + std::to_string(process);
  std::error_code error;
  const bool window = fs::read_symlink(proc + "/exe", error).filename() == "korvane-window";
  std::ifstream status(proc + "/status");
  for (std::string line; window && std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
  }
  return false;
}

// The window closed by a signal (a logout's hangup, a kill) ends its
// process by the same signal, so that whoever started it sees why.
TEST_F(CommandLinePosixTest, WindowClosedByASignalDiesOfIt) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    std::vector<std::string> environment = Headless(Comma);
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    const pid_t window = testing::StartProgram({KORVANE_PROGRAM}, environment, STDERR_FILENO);
    ASSERT_TRUE(testing::Soon([&] { return WindowCatches(window, signal); }))
        << strsignal(signal);
    kill(window, signal);
    EXPECT_EQ(testing::WaitForExit(window), ExitStatus::KilledBy(signal)) << strsignal(signal);
  }
  EXPECT_TRUE(ListDirectory().empty());
}

// An option that is neither Korvane's nor one of Qt's own is a usage
// mistake, display or not; Qt's own reach the window's program, which then
// finds the display it cannot use.
TEST_F(CommandLinePosixTest, UnknownOptionsAreMistakesAndQtsOwnPassOn) {
  const std::vector<std::string> display = {"DISPLAY=:4242", "QT_QPA_PLATFORM=xcb",
                                            "PATH=/usr/bin:/bin"};
  const std::string unusable = "Korvane cannot open its window: the display :4242 cannot be "
                               "used; on a machine without one, write the program with: korvane "
                               "generate (or open the window on a virtual display: xvfb-run "
                               "korvane)\n";
  const struct {
    std::vector<std::string> Arguments;
    ExitStatus Status;
    std::string Error;
  } rows[] = {
      {{"--bogus"},
       ExitStatus::Exited(2),
       "korvane: unknown option '--bogus'\nTry 'korvane --help'.\n"},
      {{"-V"}, ExitStatus::Exited(2), "korvane: unknown option '-V'\nTry 'korvane --help'.\n"},
      {{"-style", "fusion", "--bogus"},
       ExitStatus::Exited(2),
       "korvane: unknown option '--bogus'\nTry 'korvane --help'.\n"},
      {{"-style", "fusion", "-reverse", "--qwindowtitle=x", "-geometry", "800x600"},
       ExitStatus::Exited(1),
       unusable},
  };
  for (const auto &row : rows) {
    std::vector<std::string> arguments = row.Arguments;
    arguments.insert(arguments.begin(), KORVANE_PROGRAM);
    const auto result = RunProgram(arguments, display);
    EXPECT_EQ(result.Status, row.Status) << row.Arguments.back();
    EXPECT_EQ(result.Error, row.Error) << row.Arguments.back();
  }
  EXPECT_TRUE(ListDirectory().empty());
}

// Under a locale whose characters are not UTF-8 (cron's, env -i's) a run
// says only its own line: nothing of the libraries' about the locale.
TEST_F(CommandLinePosixTest, AsciiLocaleAddsNothingToWhatARunSays) {
  for (const char *locale : {"C", "POSIX"}) {
    const auto result = RunProgram(Command({"--seed", "3", "--planes", "xy"}), Headless(locale));
    EXPECT_EQ(result.Status, Success) << locale;
    EXPECT_EQ(result.Error.rfind("korvane: wrote quelm.tap (X-Y ", 0), 0u) << result.Error;
    EXPECT_EQ(std::count(result.Error.begin(), result.Error.end(), '\n'), 1) << result.Error;
  }
}

} // namespace
} // namespace korvane
