// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <pty.h>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "command/generate_command.h"
#include "runtime/decimal_separator.h"
#include "runtime/user_messages.h"
#include "tests/child_process.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/unfinished_file.h"
#include "tests/window_controls.h"
#include "window/main_window.h"
#include "window/pass_colors.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryListing;
using testing::ListDirectory;
using testing::ReadFile;
using testing::RunProgram;
using testing::ScratchDirectory;
using testing::WriteFile;

constexpr const char *Previous = "(previous program)\r\nM30\r\n";

using testing::ExitStatus;
const ExitStatus Success = ExitStatus::Exited(0);

// Where the locales the tests use were made, when not the system's place
// (a package build makes them in a directory of its own).
std::vector<std::string> WithLocalePath(std::vector<std::string> environment) {
  if (const char *path = std::getenv("LOCPATH"))
    environment.push_back(std::string("LOCPATH=") + path);
  return environment;
}

// The environment of a machine without a screen: no DISPLAY, no
// WAYLAND_DISPLAY, no Qt platform; only the locale.
std::vector<std::string> Headless(const std::string &locale) {
  return WithLocalePath({"LC_ALL=" + locale, "PATH=/usr/bin:/bin"});
}

std::vector<std::string> Command(std::vector<std::string> options) {
  options.insert(options.begin(), {KORVANE_PROGRAM, "generate"});
  return options;
}

struct Separator {
  char Character;
  const char *Locale;
};
constexpr Separator Comma{',', "hu_HU.UTF-8"};
constexpr Separator Point{'.', "en_US.UTF-8"};

std::string With(std::string text, char separator) {
  std::replace(text.begin(), text.end(), ',', separator);
  return text;
}

struct Case {
  const char *Radius, *Deviation, *AngleStep, *Revolutions, *ZFactor, *Planes;
  PlaneFlags Enabled;
  std::uint32_t Seed;
};

const Case Cases[] = {
    {"30", "2", "2", "1", "0,5", "xy,yz,xz", {true, true, true}, 1},
    {"12,5", "0,3", "5", "2", "1,5", "xy,xz", {true, false, true}, 86399999},
    {"-3", "1", "0,7", "0,5", "2", "yz", {false, true, false}, 4242},
};

class CommandLineTest : public ::testing::Test {
protected:
  void TearDown() override { SetDecimalSeparator(','); }

  ScratchDirectory Scratch;
  testing::RecordingMessages Messages;
};

// The file from `korvane generate --seed N` equals the core's run and the
// window's run with the same texts, planes and seed, under both separators.
TEST_F(CommandLineTest, SameFileAsTheCoreAndTheWindow) {
  for (const Separator separator : {Comma, Point}) {
    SetDecimalSeparator(separator.Character);
    for (const Case &row : Cases) {
      const GenerationParameters parameters{
          With(row.Radius, separator.Character),    With(row.Deviation, separator.Character),
          With(row.AngleStep, separator.Character), With(row.Revolutions, separator.Character),
          With(row.ZFactor, separator.Character),   row.Enabled};
      const std::string name = parameters.RadiusText + " under " + separator.Locale;
      const auto result = RunProgram(
          Command({"--radius", parameters.RadiusText, "--deviation", parameters.MaxDeviationText,
                   "--angle-step", parameters.MaxAngleStepText, "--revolutions",
                   parameters.RevolutionsText, "--z-factor", parameters.ZFactorText, "--planes",
                   row.Planes, "--seed", std::to_string(row.Seed)}),
          Headless(separator.Locale));
      ASSERT_EQ(result.Status, Success) << name << ": " << result.Error;
      const std::string fromCommand = ReadFile(ProgramFile::FileName);
      EXPECT_NE(result.Error.find("seed " + std::to_string(row.Seed)), std::string::npos);

      Generate(parameters, nullptr, Messages, {row.Seed});
      EXPECT_EQ(ReadFile(ProgramFile::FileName), fromCommand) << name;

      fs::remove(ProgramFile::FileName);
      TForm1 form(Messages);
      const testing::WindowControls controls(form);
      form.SetSurroundings({row.Seed});
      controls.Edit3->setText(QString::fromStdString(parameters.RadiusText));
      controls.Edit2->setText(QString::fromStdString(parameters.MaxDeviationText));
      controls.Edit1->setText(QString::fromStdString(parameters.MaxAngleStepText));
      controls.Edit4->setText(QString::fromStdString(parameters.RevolutionsText));
      controls.Edit5->setText(QString::fromStdString(parameters.ZFactorText));
      QCheckBox *boxes[] = {controls.CheckBox1, controls.CheckBox2, controls.CheckBox3};
      for (const Plane plane : Planes)
        if (!row.Enabled[plane])
          QTest::mouseClick(boxes[plane], Qt::LeftButton);
      QTest::mouseClick(controls.Button1, Qt::LeftButton);
      ASSERT_TRUE(Messages.Errors.empty()) << name;
      EXPECT_EQ(ReadFile(ProgramFile::FileName), fromCommand) << name;
    }
  }
}

// The point lines of each pass in a program, in order.
std::vector<int> PointsPerPass(const std::string &file) {
  std::vector<int> passes;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = file.substr(start, end - start);
    if (line == "G1 F800")
      passes.push_back(0);
    else if (line[0] == 'X')
      ++passes.back();
  }
  return passes;
}

TEST_F(CommandLineTest, SummaryNamesTheFileThePassesAndTheSeed) {
  const auto result =
      RunProgram(Command({"--seed", "7", "--planes", "yz,xy", "--output", "nightly.tap"}),
                 Headless(Comma.Locale));
  EXPECT_EQ(result.Status, Success);
  EXPECT_EQ(ListDirectory().count(ProgramFile::FileName), 0u);
  const std::vector<int> points = PointsPerPass(ReadFile("nightly.tap"));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(result.Error, "korvane: wrote nightly.tap (X-Y " + std::to_string(points[0]) +
                              " points, Y-Z " + std::to_string(points[1]) + " points; seed 7)\n");
}

// Each refusal and error gives the text the window's run gives (with the
// window's own views) on standard error, exit 1, and leaves the output as it
// was.
TEST_F(CommandLineTest, ErrorsGiveTheWindowsTextAndTouchNothing) {
  SetDecimalSeparator(',');
  const struct {
    std::vector<std::string> Options;
    GenerationParameters Parameters;
  } rows[] = {
      {{"--radius", "x"}, {"x", "2", "2", "1", "0,5", {true, true, true}}},
      {{"--radius", "-2", "--deviation", "2"}, {"-2", "2", "2", "1", "0,5", {true, true, true}}},
      {{"--z-factor", "1E400"}, {"30", "2", "2", "1", "1E400", {true, true, true}}},
      {{"--angle-step", "0"}, {"30", "2", "0", "1", "0,5", {true, true, true}}},
      {{"--revolutions", "1E300"}, {"30", "2", "2", "1E300", "0,5", {true, true, true}}},
      {{"--z-factor", "-1E308"}, {"30", "2", "2", "1", "-1E308", {true, true, true}}},
  };
  for (const auto &row : rows) {
    WriteFile(ProgramFile::FileName, Previous);
    PlaneViews windowViews(PassColors);
    const std::string error =
        testing::ErrorTextOf([&] { Generate(row.Parameters, &windowViews, Messages, {4242}); });
    ASSERT_NE(error, "") << row.Options[1];
    const std::string expected = "korvane: " + ErrorBoxText(error) + "\n";
    WriteFile(ProgramFile::FileName, Previous);
    const auto result = RunProgram(Command(row.Options), Headless(Comma.Locale));
    EXPECT_EQ(result.Status, ExitStatus::Exited(1)) << row.Options[1];
    EXPECT_EQ(result.Error, expected) << row.Options[1];
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, Previous}}))
        << row.Options[1];
  }
  for (const auto &missing :
       {std::vector<std::string>{"--planes", ""}, std::vector<std::string>{"--radius", ""}}) {
    const auto result = RunProgram(Command(missing), Headless(Comma.Locale));
    EXPECT_EQ(result.Status, ExitStatus::Exited(1));
    EXPECT_EQ(result.Error, "korvane: Hiányzó adatok!\n");
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, Previous}}));
  }
}

TEST_F(CommandLineTest, UsageMistakesExitWithTwo) {
  const std::vector<std::string> mistakes[] = {
      {"--bogus"},         {"--seed", "-1"}, {"--seed", "4294967296"},
      {"--seed", "12x"},   {"--seed", ""},   {"--planes", "xy,zz"},
      {"--planes", "xy,"}, {"extra"},        {"--radius"},
  };
  for (const auto &options : mistakes) {
    const auto result = RunProgram(Command(options), Headless(Comma.Locale));
    EXPECT_EQ(result.Status, ExitStatus::Exited(2)) << options[0];
    EXPECT_EQ(result.Error.rfind("korvane: ", 0), 0u) << options[0];
    EXPECT_NE(result.Error.find("korvane generate --help"), std::string::npos) << options[0];
  }
  EXPECT_TRUE(ListDirectory().empty());
  EXPECT_EQ(
      RunProgram(Command({"--seed", "4294967295", "--revolutions", "0"}), Headless(Comma.Locale))
          .Status,
      Success);
}

// Waits (up to ten seconds) until the file written in place has been
// truncated and is being written anew.
bool RewrittenInPlace(const std::string &previous) {
  for (int tries = 0; tries < 2000; ++tries) {
    const std::string now = ReadFile(ProgramFile::FileName);
    if (now != previous && now.size() > 100000)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Each cancelling signal stops the run, leaves the old file and nothing else,
// and the program dies of it; also for a file written in place (one of two
// hard links), and also when the signal comes twice, while the old bytes are
// being put back.
TEST_F(CommandLineTest, CancelSignalsStopTheRunAndKillTheProgram) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const std::string large(4000000, 'o');
  for (const bool inPlace : {false, true})
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      fs::remove("second-name.tap");
      const std::string previous = inPlace ? large : Previous;
      WriteFile(ProgramFile::FileName, previous);
      DirectoryListing expected{{ProgramFile::FileName, previous}};
      if (inPlace) {
        fs::create_hard_link(ProgramFile::FileName, "second-name.tap");
        expected["second-name.tap"] = previous;
      }
      const pid_t child = testing::StartProgram(Command({"--revolutions", "100000"}),
                                                Headless(Comma.Locale), STDERR_FILENO);
      ASSERT_TRUE(inPlace ? RewrittenInPlace(previous) : testing::UnfinishedFileGrows());
      kill(child, signal);
      if (inPlace)
        kill(child, signal);
      EXPECT_EQ(testing::WaitForExit(child), ExitStatus::KilledBy(signal)) << signal;
      EXPECT_EQ(ListDirectory(), expected) << signal << (inPlace ? " in place" : "");
    }
}

// Every way of calling the program that answers, refuses or runs without a
// window: its status, what comes on standard output, what on standard error,
// and whether the default file is written.
TEST_F(CommandLineTest, InvocationsAnswerRefuseOrRunAsAsked) {
  const std::string version = "korvane " KORVANE_VERSION "\n";
  const struct {
    std::vector<std::string> Arguments;
    std::vector<std::string> Environment;
    ExitStatus Status;
    std::string OutputStart;
    std::string Error;
    bool WritesFile;
  } rows[] = {
      {{"--help"}, Headless(Comma.Locale), Success, "Usage: korvane", "", false},
      {{"-h"}, Headless(Comma.Locale), Success, "Usage: korvane", "", false},
      {{"--version"}, Headless(Comma.Locale), Success, version, "", false},
      {{"-v"}, Headless(Comma.Locale), Success, version, "", false},
      {{"generate", "--help"},
       Headless(Comma.Locale),
       Success,
       "Usage: korvane generate",
       "",
       false},
      {{"generate", "-h"}, Headless(Comma.Locale), Success, "Usage: korvane generate", "", false},
      {{"generate", "--version"}, Headless(Comma.Locale), Success, version, "", false},
      {{"generate", "-v"}, Headless(Comma.Locale), Success, version, "", false},
      {{"generate", "--help-all"},
       Headless(Comma.Locale),
       ExitStatus::Exited(2),
       "",
       "korvane: Unknown option 'help-all'.\nTry 'korvane generate --help' for the options.\n",
       false},
      {{"genrate", "--radius", "5"},
       Headless(Comma.Locale),
       ExitStatus::Exited(2),
       "",
       "korvane: unknown command 'genrate'\nTry 'korvane --help'.\n",
       false},
      {{"genrate"},
       {"DISPLAY=:4242", "QT_QPA_PLATFORM=xcb"},
       ExitStatus::Exited(2),
       "",
       "korvane: unknown command 'genrate'\nTry 'korvane --help'.\n",
       false},
      {{},
       {"DISPLAY=:4242", "QT_QPA_PLATFORM=xcb", "PATH=/usr/bin:/bin"},
       ExitStatus::Exited(1),
       "",
       "Korvane cannot open its window: the display :4242 cannot be used; on a machine without "
       "one, run it as: xvfb-run korvane\n",
       false},
      {{"generate", "--seed", "x"},
       Headless(Comma.Locale),
       ExitStatus::Exited(2),
       "",
       "korvane: the seed must be a whole number from 0 to 4294967295\n"
       "Try 'korvane generate --help' for the options.\n",
       false},
      {{"generate", "-q", "--seed", "3"}, Headless(Comma.Locale), Success, "", "", true},
      {{"generate", "--quiet", "--json", "--radius", "x"},
       Headless(Comma.Locale),
       ExitStatus::Exited(1),
       "{\"error\": \"'x' is not a valid floating point value.\"}\n",
       "korvane: 'x' is not a valid floating point value.\n",
       false},
      {{"generate", "--output", "nodir/x.tap"},
       Headless(Comma.Locale),
       ExitStatus::Exited(1),
       "",
       "korvane: nodir/x.tap: File not found.\n",
       false},
      {{"generate", "--json", "--output", "nodir/x.tap"},
       Headless(Comma.Locale),
       ExitStatus::Exited(1),
       "{\"error\": \"nodir/x.tap: File not found.\"}\n",
       "korvane: nodir/x.tap: File not found.\n",
       false},
  };
  for (const auto &row : rows) {
    std::vector<std::string> arguments = row.Arguments;
    arguments.insert(arguments.begin(), KORVANE_PROGRAM);
    const std::string name = arguments.size() > 1 ? arguments[1] + " " + arguments.back() : "";
    const auto result = RunProgram(arguments, row.Environment);
    EXPECT_EQ(result.Status, row.Status) << name;
    EXPECT_EQ(result.Output.substr(0, row.OutputStart.size()), row.OutputStart) << name;
    if (row.OutputStart.empty()) {
      EXPECT_EQ(result.Output, "") << name;
    }
    EXPECT_EQ(result.Error, row.Error) << name;
    EXPECT_EQ(fs::exists(ProgramFile::FileName), row.WritesFile) << name;
    fs::remove(ProgramFile::FileName);
  }
}

// The options a help text lists: every "-x" and "--name" at the start of its
// lines.
std::vector<std::string> ListedOptions(const std::string &help) {
  std::vector<std::string> options;
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = help.substr(start, end - start);
    if (line.rfind("  -", 0) != 0)
      continue;
    line = line.substr(2, line.find("  ", 2) - 2);
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t stop = line.find_first_of(", ", at);
      options.push_back(line.substr(at, stop - at));
      at = stop == std::string::npos ? line.size() : line.find('-', stop);
    }
  }
  return options;
}

// Walks the options each help lists: an answering option answers and writes
// nothing, every other one runs as asked. An option the help lists that this
// test does not know fails it.
TEST_F(CommandLineTest, EveryOptionTheHelpListsDoesWhatItSays) {
  const std::map<std::string, std::string> values = {
      {"--radius", "20"},  {"--deviation", "1"}, {"--angle-step", "3"}, {"--revolutions", "2"},
      {"--z-factor", "1"}, {"--planes", "xz"},   {"--seed", "12"},      {"--output", "walk.tap"}};
  const std::set<std::string> runsAlone = {"-q", "--quiet", "--json"};
  const std::set<std::string> help = {"-h", "--help"};
  const std::set<std::string> version = {"-v", "--version"};
  for (const std::vector<std::string> &command :
       {std::vector<std::string>{KORVANE_PROGRAM}, Command({})}) {
    std::vector<std::string> asking = command;
    asking.push_back("--help");
    const std::string helpText = RunProgram(asking, Headless(Comma.Locale)).Output;
    const std::vector<std::string> listed = ListedOptions(helpText);
    ASSERT_GE(listed.size(), 4u);
    for (const std::string &option : listed) {
      std::vector<std::string> arguments = command;
      arguments.push_back(option);
      if (values.count(option) != 0)
        arguments.push_back(values.at(option));
      const auto result = RunProgram(arguments, Headless(Comma.Locale));
      EXPECT_EQ(result.Status, Success) << option << ": " << result.Error;
      if (help.count(option) != 0 || version.count(option) != 0) {
        EXPECT_EQ(result.Output.rfind(help.count(option) != 0 ? helpText : "korvane ", 0), 0u)
            << option;
        EXPECT_TRUE(ListDirectory().empty()) << option;
        continue;
      }
      ASSERT_TRUE(values.count(option) != 0 || runsAlone.count(option) != 0)
          << "the help lists " << option << ", which this test does not know";
      const std::string written = option == "--output" ? "walk.tap" : ProgramFile::FileName;
      EXPECT_EQ(ListDirectory().count(written), 1u) << option;
      EXPECT_EQ(ListDirectory().size(), 1u) << option;
      fs::remove(written);
    }
  }
}

// Help and version that cannot be written fail.
TEST_F(CommandLineTest, AnswersToAFullDeviceFail) {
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

// With --json the outcome comes as one object on standard output: the file,
// the seed, the bytes and the points of each pass, 0 for a plane not run.
TEST_F(CommandLineTest, JsonTellsTheOutcome) {
  const auto result =
      RunProgram(Command({"--json", "--seed", "31", "--planes", "xy,xz"}), Headless(Comma.Locale));
  ASSERT_EQ(result.Status, Success) << result.Error;
  const std::string file = ReadFile(ProgramFile::FileName);
  const std::vector<int> points = PointsPerPass(file);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(result.Output,
            "{\"file\": \"quelm.tap\", \"seed\": 31, \"bytes\": " + std::to_string(file.size()) +
                ", \"points\": {\"xy\": " + std::to_string(points[0]) +
                ", \"yz\": 0, \"xz\": " + std::to_string(points[1]) + "}}\n");
  EXPECT_EQ(result.Error.rfind("korvane: wrote quelm.tap (", 0), 0u);
}

// "--output -" writes the same bytes to standard output (here a file the
// test opened) as to a named file, and the JSON then goes to standard error.
TEST_F(CommandLineTest, DashWritesTheProgramToStandardOutput) {
  const auto toFile = RunProgram(Command({"--seed", "77", "--output", "file.tap", "--json"}),
                                 Headless(Comma.Locale));
  ASSERT_EQ(toFile.Status, Success);
  const int output = open("output.tap", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(output, 0);
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  const pid_t child = testing::StartProgram(Command({"--seed", "77", "--output", "-", "--json"}),
                                            Headless(Comma.Locale), errors[1], output);
  close(errors[1]);
  close(output);
  const std::string error = testing::ReadToEnd(errors[0]);
  close(errors[0]);
  ASSERT_EQ(testing::WaitForExit(child), Success) << error;
  EXPECT_EQ(ReadFile("output.tap"), ReadFile("file.tap"));
  std::string json = toFile.Output;
  json.replace(json.find("\"file.tap\""), 10, "\"-\"");
  EXPECT_EQ(error.substr(error.find('\n') + 1), json);
  EXPECT_EQ(error.rfind("korvane: wrote - (", 0), 0u) << error;
  EXPECT_EQ(ListDirectory().size(), 2u);

  int program[2];
  ASSERT_EQ(pipe(program), 0);
  const pid_t piped = testing::StartProgram(Command({"--seed", "77", "--output", "-"}),
                                            Headless(Comma.Locale), STDERR_FILENO, program[1]);
  close(program[1]);
  const std::string received = testing::ReadToEnd(program[0]);
  close(program[0]);
  EXPECT_EQ(testing::WaitForExit(piped), Success);
  EXPECT_EQ(received, ReadFile("file.tap"));
}

// Names are bytes: two names that differ in a byte that is not UTF-8 are two
// files, an existing one of them is replaced, and each is told as given (in
// JSON, the byte as the escape \udcXX).
TEST_F(CommandLineTest, NamesReachTheFileSystemAsBytes) {
  const std::string first = "a\xe9.tap";
  const std::string second = "a\xe8.tap";
  WriteFile(second, Previous);
  for (const auto &[name, escaped] : {std::pair{first, std::string("a\\udce9.tap")},
                                      std::pair{second, std::string("a\\udce8.tap")}}) {
    const auto result =
        RunProgram(Command({"--seed", "5", "--output", name, "--json"}), Headless(Comma.Locale));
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

// A file beyond the size limit ends the run with its error, not with
// SIGXFSZ, and leaves the old file.
TEST_F(CommandLineTest, FileSizeLimitEndsTheRunWithAnError) {
  WriteFile(ProgramFile::FileName, Previous);
  const auto result = RunProgram({"/bin/bash", "-c",
                                  std::string("ulimit -f 8; exec '") + KORVANE_PROGRAM +
                                      "' generate --seed 1 --revolutions 20"},
                                 Headless(Comma.Locale));
  EXPECT_EQ(result.Status, ExitStatus::Exited(1));
  EXPECT_EQ(result.Error, "korvane: quelm.tap: I/O error 223.\n");
  EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, Previous}}));
}

// A shell stops a loop when its command dies of the SIGINT that the terminal
// sent the whole group; the file of the cancelled run stays as it was.
TEST_F(CommandLineTest, InterruptStopsAShellLoop) {
  WriteFile(ProgramFile::FileName, Previous);
  const std::string loop = std::string("for s in 1 2 3; do echo $s >> started; '") +
                           KORVANE_PROGRAM +
                           "' generate --seed $s --revolutions 100000 --quiet; done";
  const pid_t shell = testing::StartProgram({"/bin/bash", "-c", loop}, Headless(Comma.Locale),
                                            STDERR_FILENO, -1, true);
  ASSERT_TRUE(testing::UnfinishedFileGrows());
  kill(-shell, SIGINT);
  EXPECT_EQ(testing::WaitForExit(shell), ExitStatus::KilledBy(SIGINT));
  EXPECT_EQ(ListDirectory(),
            (DirectoryListing{{ProgramFile::FileName, Previous}, {"started", "1\n"}}));
}

// Under nohup (or any starter that ignores a signal) the signal stays
// ignored: a hangup does not stop the run.
TEST_F(CommandLineTest, SignalTheStarterIgnoresStaysIgnored) {
  const std::string ignoring = std::string("trap '' HUP; exec '") + KORVANE_PROGRAM +
                               "' generate --planes xy --revolutions 10000 --quiet";
  const pid_t child =
      testing::StartProgram({"/bin/sh", "-c", ignoring}, Headless(Comma.Locale), STDERR_FILENO);
  ASSERT_TRUE(testing::UnfinishedFileGrows());
  kill(child, SIGHUP);
  EXPECT_EQ(testing::WaitForExit(child), Success);
  const std::string program = ReadFile(ProgramFile::FileName);
  EXPECT_EQ(program.substr(program.size() - 5), "M30\r\n");
}

// On a terminal a long run draws its bar; on a pipe, only the summary comes.
TEST_F(CommandLineTest, ProgressBarOnATerminalOnly) {
  int terminal = -1;
  int side = -1;
  ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
  const pid_t child =
      testing::StartProgram(Command({"--revolutions", "100000"}), Headless(Comma.Locale), side);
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

  const auto piped =
      RunProgram(Command({"--revolutions", "3000", "--planes", "xy"}), Headless(Comma.Locale));
  EXPECT_EQ(piped.Status, Success);
  EXPECT_EQ(piped.Error.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(piped.Error.begin(), piped.Error.end(), '\n'), 1);
}

} // namespace
} // namespace korvane
