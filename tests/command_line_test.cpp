// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <string_view>
#ifdef _WIN32
#include <windows.h>
#endif

#include "command/generate_command.h"
#include "runtime/decimal_separator.h"
#include "runtime/user_messages.h"
#include "tests/command_line.h"
#include "tests/cut_off_run.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/headless_environment.h"
#include "tests/locale_guard.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/state_directory.h"
#include "tests/window_controls.h"
#include "window/main_window.h"
#include "window/pass_colors.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::Command;

#ifdef _WIN32
// ERROR_PATH_NOT_FOUND's English message, without its full stop and line end.
std::string PathNotFoundText() {
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 ERROR_PATH_NOT_FOUND, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                 sizeof text, nullptr);
  std::string message = text;
  while (!message.empty() && std::string_view(".\r\n ").find(message.back()) != std::string::npos)
    message.pop_back();
  return message;
}
#endif
using testing::DirectoryListing;
using testing::ExitStatus;
using testing::ListDirectory;
using testing::ReadFile;
using testing::RunProgram;
using testing::ScratchDirectory;
using testing::Success;
using testing::WriteFile;

constexpr const char *Previous = testing::PreviousProgram;

// A file in a directory that is not there: Windows says its path is not
// found (code 3), POSIX systems that the file is not (ENOENT, code 2).
// The line after it names the call that failed, on the part of the name
// that is missing, in the system's words (Windows' own, which Wine words
// otherwise, asked of the system here).
#ifdef _WIN32
#define MISSING_DIRECTORY "Invalid filename."
#define MISSING_DIRECTORY_CALL ("  CreateFileW nodir/x.tap: " + PathNotFoundText() + "\n")
#else
#define MISSING_DIRECTORY "File not found."
#define MISSING_DIRECTORY_CALL "  openat nodir: No such file or directory\n"
#endif

// Pairs the character this process is set to with a locale that gives the child the same one. A
// pair that disagreed would make the two sides read the same number text differently.
struct Separator {
  char Character;
  const char *Locale;
};
constexpr Separator Comma{',', "hu_HU.UTF-8"};
constexpr Separator Point{'.', "en_US.UTF-8"};

// Works on its own copy, so the table's text stays in comma form for the next separator. "0,5"
// with '.' gives "0.5"; with ',' it comes back unchanged.
std::string With(std::string text, char separator) {
  std::replace(text.begin(), text.end(), ',', separator);
  return text;
}

// Numbers are written with a comma and pass through With before use. Planes and Enabled must name
// the same set, since the child gets the first and the core and the window get the second.
struct Case {
  const char *Radius, *Deviation, *AngleStep, *Revolutions, *ZFactor, *Planes;
  PlaneFlags Enabled;
  std::uint32_t Seed;
};

// Enabled is in the order xy, yz, xz: "xy,xz" goes with {true, false, true}. Each row has a
// different radius, which is what tells the rows apart in failure messages.
const Case Cases[] = {
    {"30", "2", "2", "1", "0,5", "xy,yz,xz", {true, true, true}, 1},
    {"12,5", "0,3", "5", "2", "1,5", "xy,xz", {true, false, true}, 86399999},
    {"-3", "1", "0,7", "0,5", "2", "yz", {false, true, false}, 4242},
};

class CommandLineTest : public ::testing::Test {
protected:
  // The separator belongs to the process and not to the fixture, so a test that leaves it at '.'
  // would change how later tests read "0,5". GoogleTest runs this after a failed ASSERT too.
  void TearDown() override { SetDecimalSeparator(','); }

  // Builds the environment RunProgram starts the child with, for the given locale, from this
  // fixture's guard.
  std::vector<std::string> Headless(const std::string &locale) {
    return testing::Headless(Locale, locale);
  }

  testing::LocaleGuard Locale;
  ScratchDirectory Scratch;
  // Shared by the core's runs and the window's within a test, so an error recorded for an earlier
  // row still counts when Errors is checked.
  testing::RecordingMessages Messages;
};

// Before it reads its options, `korvane generate` puts back the old program
// of a file that a run cut off during its copy had begun to write over, says
// so on standard error, and removes the journal.
TEST_F(CommandLineTest, GenerateFirstPutsBackWhatACutOffRunBeganToOverwrite) {
  const testing::StateDirectory state;
  WriteFile("quelm.tap", Previous);
  testing::LeaveCutOffRun("quelm.tap", "(the new program, longer than the old one)\r\nM30\r\n");
  ASSERT_NE(ReadFile("quelm.tap"), Previous);
  const testing::ProgramResult result =
      RunProgram(Command({"--no-such-option"}), {state.Environment()});
  const std::string told = "korvane: " + fs::absolute("quelm.tap").string() +
                           ": a run that was cut off had begun to write over it; its old "
                           "program is back.\n";
  EXPECT_EQ(result.Error.substr(0, told.size()), told) << result.Error;
  EXPECT_EQ(ReadFile("quelm.tap"), Previous);
  EXPECT_EQ(state.Journals(), DirectoryListing{});
}

// The file from `korvane generate --seed N` equals the core's run and the
// window's run with the same texts, planes and seed, under both separators.
TEST_F(CommandLineTest, SameFileAsTheCoreAndTheWindow) {
  for (const Separator separator : {Comma, Point}) {
    SetDecimalSeparator(separator.Character);
    for (const Case &row : Cases) {
      // Texts are converted before anything runs, so the command, the core and the window get
      // identical strings: "12,5" in the first round, "12.5" in the second.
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
      // Stops the test here, as the comparisons below mean nothing without the command's file.
      ASSERT_EQ(result.Status, Success) << name << ": " << result.Error;
      // Kept in memory because the two runs that follow write to the same name.
      const std::string fromCommand = ReadFile(ProgramFile::FileName);
      EXPECT_NE(result.Error.find("seed " + std::to_string(row.Seed)), std::string::npos);

      Generate(parameters, nullptr, Messages, {row.Seed});
      EXPECT_EQ(ReadFile(ProgramFile::FileName), fromCommand) << name;

      // With the file gone, what is read after the click can come from nowhere but the window's
      // run.
      fs::remove(ProgramFile::FileName);
      // A new form for each row, so its plane boxes start out checked again and no earlier row's
      // clicks carry over.
      TForm1 form(Messages);
      const testing::WindowControls controls(form);
      form.SetSurroundings({row.Seed});
      // The fields' numbers do not follow the order of the parameters: radius is Edit3, deviation
      // Edit2, angle step Edit1.
      controls.Edit3->setText(QString::fromStdString(parameters.RadiusText));
      controls.Edit2->setText(QString::fromStdString(parameters.MaxDeviationText));
      controls.Edit1->setText(QString::fromStdString(parameters.MaxAngleStepText));
      controls.Edit4->setText(QString::fromStdString(parameters.RevolutionsText));
      controls.Edit5->setText(QString::fromStdString(parameters.ZFactorText));
      // Indexed by the Plane value, so the order must stay XY, YZ, XZ. A click toggles a box that
      // starts checked, hence clicks for the disabled planes alone: "xy,xz" clicks just CheckBox2.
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

// What the window's own program comes to, read here from its text: the
// length of its feed moves and the reach of every axis, the tool starting at
// the origin and "G0 X0 Y0 Z0" taking it back there.
struct FileFigures {
  double FeedLength = 0;
  double Least[3] = {0, 0, 0};
  double Most[3] = {0, 0, 0};
};

FileFigures FiguresOf(const std::string &file) {
  FileFigures figures;
  double at[3] = {0, 0, 0};
  for (const QString &line : QString::fromLatin1(file).split("\r\n")) {
    double to[3] = {0, 0, 0};
    if (line.startsWith('X')) {
      const QStringList words = line.split(' ');
      for (int axis = 0; axis < 3; ++axis)
        to[axis] = QString(words[axis]).remove(0, 1).replace(',', '.').toDouble();
      figures.FeedLength += std::hypot(to[0] - at[0], to[1] - at[1], to[2] - at[2]);
    } else if (line != "G0 X0 Y0 Z0")
      continue;
    for (int axis = 0; axis < 3; ++axis) {
      at[axis] = to[axis];
      figures.Least[axis] = std::min(figures.Least[axis], to[axis]);
      figures.Most[axis] = std::max(figures.Most[axis], to[axis]);
    }
  }
  return figures;
}

double Number(const QString &text) { return QString(text).replace(',', '.').toDouble(); }

// A window run seeded from the clock tells its seed, and `korvane generate
// --seed` with it writes the same file again; the views' tooltip, their
// descriptions and the spoken outcome tell the seed, the length of the feed
// moves, their time at F800 and the reach of every axis, as the file has
// them.
TEST_F(CommandLineTest, WindowTellsTheSeedAndTheFiguresOfItsRun) {
  SetDecimalSeparator(',');
  TForm1 form(Messages);
  const testing::WindowControls controls(form);
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  ASSERT_TRUE(Messages.Errors.empty());
  const std::string file = ReadFile(ProgramFile::FileName);
  const QString told = controls.Image1->toolTip();
  const QRegularExpression words(
      "^Mag: (\\d+) \\(korvane generate --seed \\1\\); előtolás ([\\d,]+) mm, "
      "(\\d+) perc (\\d+) mp F800 mellett; X (-?[\\d,]+) … (-?[\\d,]+), "
      "Y (-?[\\d,]+) … (-?[\\d,]+), Z (-?[\\d,]+) … (-?[\\d,]+) mm$");
  const QRegularExpressionMatch match = words.match(told);
  ASSERT_TRUE(match.hasMatch()) << told.toStdString();
  const FileFigures figures = FiguresOf(file);
  EXPECT_NEAR(Number(match.captured(2)), figures.FeedLength, 0.0005);
  const double seconds = figures.FeedLength / 800 * 60;
  EXPECT_NEAR(match.captured(3).toDouble() * 60 + match.captured(4).toDouble(), seconds, 0.5);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(Number(match.captured(5 + 2 * axis)), figures.Least[axis]) << axis;
    EXPECT_EQ(Number(match.captured(6 + 2 * axis)), figures.Most[axis]) << axis;
  }
  for (TImage *view : {controls.Image2, controls.Image3, controls.Image4}) {
    EXPECT_EQ(view->toolTip(), told);
    EXPECT_TRUE(view->accessibleDescription().endsWith("pont kirajzolva; " + told));
  }
  EXPECT_TRUE(controls.Image1->accessibleDescription().endsWith("pont kirajzolva; " + told));
  bool spoken = false;
  for (QWidget *child : form.findChildren<QWidget *>())
    spoken = spoken || (child->objectName() == "Outcome" &&
                        child->accessibleName().endsWith(" pont; " + told));
  EXPECT_TRUE(spoken);

  const auto again =
      RunProgram(Command({"--seed", match.captured(1).toStdString(), "--output", "again.tap"}),
                 Headless(Comma.Locale));
  ASSERT_EQ(again.Status, Success) << again.Error;
  EXPECT_EQ(ReadFile("again.tap"), file);
}

// A run that fails takes the figures of the run before from the views, whose
// pictures it cleared.
TEST_F(CommandLineTest, WindowDropsTheFiguresOfARunItCleared) {
  SetDecimalSeparator(',');
  TForm1 form(Messages);
  const testing::WindowControls controls(form);
  EXPECT_EQ(controls.Image1->toolTip(), "");
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  EXPECT_NE(controls.Image1->toolTip(), "");
  controls.Edit3->setText("x");
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  EXPECT_EQ(Messages.Errors.size(), 1u);
  EXPECT_EQ(controls.Image1->toolTip(), "");
  EXPECT_EQ(controls.Image1->accessibleDescription().indexOf("Mag:"), -1);
}

// The point lines of each pass in a program, in order.
std::vector<int> PointsPerPass(const std::string &file) {
  // Each "G1 F800" line opens a new count and each line starting with X adds to the latest one, so
  // a feed line has to come before the first X line. The lines G1 F800, X1, X2, G1 F800, X3 give
  // {2, 1}.
  std::vector<int> passes;
  std::size_t start = 0;
  // Steps over both bytes of the line end. Text after the last "\r\n" is not looked at.
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    // May be empty; line[0] is then the terminating null, which matches nothing below.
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
  // The figures that follow are checked against the file in ProgramStatistics.
  const std::string passes = "korvane: wrote nightly.tap (X-Y " + std::to_string(points[0]) +
                             " points, Y-Z " + std::to_string(points[1]) + " points; seed 7): ";
  EXPECT_EQ(result.Error.substr(0, passes.size()), passes);
  EXPECT_TRUE(result.Error.ends_with(" mm\n")) << result.Error;
}

// Each refusal and error gives the text the window's run gives (with the
// window's own views) first on standard error, after the option whose value
// caused it, exit 1, and leaves the output as it was.
TEST_F(CommandLineTest, ErrorsGiveTheWindowsTextAndTouchNothing) {
  SetDecimalSeparator(',');
  const struct {
    std::vector<std::string> Options;
    GenerationParameters Parameters;
    std::string Where;
  } rows[] = {
      {{"--radius", "x"}, {"x", "2", "2", "1", "0,5", {true, true, true}}, "--radius: "},
      {{"--radius", "-2", "--deviation", "2"},
       {"-2", "2", "2", "1", "0,5", {true, true, true}},
       ""},
      {{"--z-factor", "1E400"}, {"30", "2", "2", "1", "1E400", {true, true, true}}, "--z-factor: "},
      {{"--angle-step", "0"}, {"30", "2", "0", "1", "0,5", {true, true, true}}, "--angle-step: "},
      {{"--deviation", "-1"}, {"30", "-1", "2", "1", "0,5", {true, true, true}}, "--deviation: "},
      {{"--revolutions", "1E300"}, {"30", "2", "2", "1E300", "0,5", {true, true, true}}, ""},
      {{"--z-factor", "-1E308"}, {"30", "2", "2", "1", "-1E308", {true, true, true}}, ""},
      {{"--revolutions", "1,5x"},
       {"30", "2", "2", "1,5x", "0,5", {true, true, true}},
       "--revolutions: "},
  };
  for (const auto &row : rows) {
    // The window's text is taken before and after the command's run: the
    // room a text names may change meanwhile, as other programs write.
    const auto windowsText = [&] {
      WriteFile(ProgramFile::FileName, Previous);
      PlaneViews windowViews(PassColors);
      const std::string error =
          testing::ErrorTextOf([&] { Generate(row.Parameters, &windowViews, Messages, {4242}); });
      EXPECT_NE(error, "") << row.Options[1];
      return "korvane: " + row.Where + ErrorBoxText(error) + "\n";
    };
    const std::string before = windowsText();
    WriteFile(ProgramFile::FileName, Previous);
    const auto result = RunProgram(Command(row.Options), Headless(Comma.Locale));
    EXPECT_EQ(result.Status, ExitStatus::Exited(1)) << row.Options[1];
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, Previous}}))
        << row.Options[1];
    const std::string firstLine = result.Error.substr(0, result.Error.find('\n') + 1);
    if (firstLine != before) {
      EXPECT_EQ(firstLine, windowsText()) << row.Options[1];
    }
  }
  for (const auto &missing :
       {std::vector<std::string>{"--planes", ""}, std::vector<std::string>{"--radius", ""}}) {
    const auto result = RunProgram(Command(missing), Headless(Comma.Locale));
    EXPECT_EQ(result.Status, ExitStatus::Exited(1));
    EXPECT_EQ(result.Error.rfind("korvane: Hiányzó adatok!\n", 0), 0u);
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, Previous}}));
  }
}

// Where the window's text names no cause or cure, a second line does: the
// other decimal separator, a directory or a full disk in the file's place,
// a radius and deviation that cancel, what is missing (in English, after
// the Hungarian text). The output is left as it was.
TEST_F(CommandLineTest, ErrorsWithoutACauseGetAHint) {
  const struct {
    std::vector<std::string> Options;
    Separator Locale;
    std::string Error;
  } rows[] = {
      {{"--radius", "12,5"}, Point,
       "korvane: --radius: '12,5' is not a valid floating point value.\n"
       "  numbers are read here with a decimal point (by the locale): write 12.5\n"},
      {{"--z-factor", "0.5"}, Comma,
       "korvane: --z-factor: '0.5' is not a valid floating point value.\n"
       "  numbers are read here with a decimal comma (by the locale): write 0,5, or add "
       "--decimal-point\n"},
      {{"--decimal-point", "--radius", "12,5"}, Comma,
       "korvane: --radius: '12,5' is not a valid floating point value.\n"
       "  numbers are read here with a decimal point (by --decimal-point): write 12.5\n"},
      {{"--radius", "x"}, Comma, "korvane: --radius: 'x' is not a valid floating point value.\n"},
      {{"--output", "."}, Comma,
       "korvane: .: File access denied.\n"
       "  it is a directory: name a file, e.g. --output ./quelm.tap\n"},
      {{"--output", "/dev/full"}, Comma,
       "korvane: /dev/full: I/O error 112.\n"
       "  the disk is full (or its quota for this user is used up)\n"},
      {{"--radius", "-2", "--deviation", "2"}, Comma,
       "korvane: Floating point division by zero.\n"
       "  the radius plus the deviation is zero, so the views have no scale\n"},
      {{"--radius", "-2", "--deviation", "2,5"}, Comma, ""},
      {{"--planes", ""}, Comma,
       "korvane: Hiányzó adatok!\n"
       "  missing data: no plane is chosen (--planes takes xy, yz and xz)\n"},
      {{"--angle-step", ""}, Comma,
       "korvane: Hiányzó adatok!\n  missing data: --angle-step is empty\n"},
  };
  for (const auto &row : rows) {
    WriteFile(ProgramFile::FileName, Previous);
    std::vector<std::string> options = row.Options;
    options.insert(options.end(), {"--seed", "1", "-q"});
    const auto result = RunProgram(Command(options), Headless(row.Locale.Locale));
    EXPECT_EQ(result.Status, row.Error.empty() ? Success : ExitStatus::Exited(1)) << row.Options[0];
    EXPECT_EQ(result.Error, row.Error) << row.Options[0] << " " << row.Options[1];
    if (!row.Error.empty()) {
      EXPECT_EQ(ReadFile(ProgramFile::FileName), Previous) << row.Options[0];
    }
  }
}

TEST_F(CommandLineTest, UsageMistakesExitWithTwo) {
  // 4294967296 is 2^32, one more than the largest seed. "xy," fails for the empty name after its
  // comma, and "--radius" for having no value.
  const std::vector<std::string> mistakes[] = {
      {"--bogus"},         {"--seed", "-1"}, {"--seed", "4294967296"},
      {"--seed", "12x"},   {"--seed", ""},   {"--planes", "xy,zz"},
      {"--planes", "xy,"}, {"extra"},        {"--radius"},
  };
  for (const auto &options : mistakes) {
    const auto result = RunProgram(Command(options), Headless(Comma.Locale));
    EXPECT_EQ(result.Status, ExitStatus::Exited(2)) << options[0];
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(result.Error.rfind("korvane: ", 0), 0u) << options[0];
    EXPECT_NE(result.Error.find("korvane generate --help"), std::string::npos) << options[0];
  }
  // Has to come before the run below, which succeeds and writes a file.
  EXPECT_TRUE(ListDirectory().empty());
  // The other side of the limit: 2^32 - 1 is still accepted, and so are zero revolutions.
  EXPECT_EQ(
      RunProgram(Command({"--seed", "4294967295", "--revolutions", "0"}), Headless(Comma.Locale))
          .Status,
      Success);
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
       "korvane: unknown option '--help-all'\nTry 'korvane generate --help'.\n",
       false},
      {{"genrate", "--radius", "5"},
       Headless(Comma.Locale),
       ExitStatus::Exited(2),
       "",
       "korvane: unknown command 'genrate'\nTry 'korvane --help'.\n",
       false},
      {{"generate", "--seed", "x"},
       Headless(Comma.Locale),
       ExitStatus::Exited(2),
       "",
       "korvane: the seed must be a whole number from 0 to 4294967295\n"
       "Try 'korvane generate --help'.\n",
       false},
      {{"generate", "-q", "--seed", "3"}, Headless(Comma.Locale), Success, "", "", true},
      {{"generate", "--quiet", "--json", "--radius", "x"},
       Headless(Comma.Locale),
       ExitStatus::Exited(1),
       "{\"error\": \"--radius: 'x' is not a valid floating point value.\"}\n",
       "korvane: --radius: 'x' is not a valid floating point value.\n",
       false},
      {{"generate", "--json", "--bogus"},
       Headless(Comma.Locale),
       ExitStatus::Exited(2),
       "{\"error\": \"unknown option '--bogus'\"}\n",
       "korvane: unknown option '--bogus'\nTry 'korvane generate --help'.\n",
       false},
      {{"generate", "--output", "-", "--json", "--seed", "x"},
       Headless(Comma.Locale),
       ExitStatus::Exited(2),
       "",
       "{\"error\": \"the seed must be a whole number from 0 to 4294967295\"}\n",
       false},
      {{"generate", "--json", "--output=-", "--radius", "x"},
       Headless(Comma.Locale),
       ExitStatus::Exited(1),
       "",
       "{\"error\": \"--radius: 'x' is not a valid floating point value.\"}\n",
       false},
      {{"generate", "--output", "nodir/x.tap"},
       Headless(Comma.Locale),
       ExitStatus::Exited(1),
       "",
       std::string("korvane: nodir/x.tap: " MISSING_DIRECTORY "\n") + MISSING_DIRECTORY_CALL,
       false},
      {{"generate", "--json", "--output", "nodir/x.tap"},
       Headless(Comma.Locale),
       ExitStatus::Exited(1),
       "{\"error\": \"nodir/x.tap: " MISSING_DIRECTORY "\"}\n",
       std::string("korvane: nodir/x.tap: " MISSING_DIRECTORY "\n") + MISSING_DIRECTORY_CALL,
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
    // Keeps lines indented by exactly two spaces before a dash; headings and the continuation
    // lines of descriptions are passed over.
    if (line.rfind("  -", 0) != 0)
      continue;
    // Cuts the option column off at the first double space after the indent. "  -q, --quiet  Text"
    // has it at 13, so 11 characters remain: "-q, --quiet".
    line = line.substr(2, line.find("  ", 2) - 2);
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t stop = line.find_first_of(", ", at);
      // Without a comma or space left, stop is npos and substr takes the rest of the line.
      options.push_back(line.substr(at, stop - at));
      // Goes on at the next dash, which skips a value's placeholder; find gives npos when there is
      // none, and that ends the loop. From "-q, --quiet" come "-q" at 0 and "--quiet" at 4.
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
      {"--z-factor", "1"}, {"--planes", "xz"},   {"--seed", "12"},      {"--output", "walk.tap"},
      {"--dialect", "grbl"}, {"--feed", "1200"}, {"--direction", "cw"}};
  const std::set<std::string> runsAlone = {"-q", "--quiet", "--json", "--decimal-point"};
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
      // The window's own option opens the window (window_decimal_point_test
      // tries it): on Linux, without a display here, it is told that one is
      // needed, no usage mistake; Windows would open the window.
      if (command.size() == 1 && option == "--decimal-point") {
#ifndef _WIN32
        const auto opening = RunProgram(arguments, Headless(Comma.Locale));
        EXPECT_EQ(opening.Status, ExitStatus::Exited(1));
        EXPECT_EQ(opening.Error.rfind("Korvane needs a display", 0), 0u) << opening.Error;
#endif
        continue;
      }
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

// With --json the outcome comes as one object on standard output: the file,
// the seed, the bytes and the points of each pass, 0 for a plane not run.
TEST_F(CommandLineTest, JsonTellsTheOutcome) {
  const auto result =
      RunProgram(Command({"--json", "--seed", "31", "--planes", "xy,xz"}), Headless(Comma.Locale));
  ASSERT_EQ(result.Status, Success) << result.Error;
  const std::string file = ReadFile(ProgramFile::FileName);
  const std::vector<int> points = PointsPerPass(file);
  ASSERT_EQ(points.size(), 2u);
  // The statistics that follow are checked against the file in
  // ProgramStatistics.
  const std::string outcome =
      "{\"file\": \"quelm.tap\", \"seed\": 31, \"bytes\": " + std::to_string(file.size()) +
      ", \"points\": {\"xy\": " + std::to_string(points[0]) +
      ", \"yz\": 0, \"xz\": " + std::to_string(points[1]) + "}, \"statistics\": {";
  EXPECT_EQ(result.Output.substr(0, outcome.size()), outcome);
  EXPECT_TRUE(result.Output.ends_with("}}\n")) << result.Output;
  EXPECT_EQ(result.Error.rfind("korvane: wrote quelm.tap (", 0), 0u);
}

// "--output -" writes the same bytes to standard output (here a pipe) as to
// a named file, and the JSON then goes to standard error in place of the
// summary, so that standard error is JSON alone.
TEST_F(CommandLineTest, DashWritesTheProgramToStandardOutput) {
  // Both runs use the same seed, without which their bytes could not be compared.
  const auto toFile = RunProgram(Command({"--seed", "77", "--output", "file.tap", "--json"}),
                                 Headless(Comma.Locale));
  ASSERT_EQ(toFile.Status, Success);
  const auto piped =
      RunProgram(Command({"--seed", "77", "--output", "-", "--json"}), Headless(Comma.Locale));
  ASSERT_EQ(piped.Status, Success) << piped.Error;
  EXPECT_EQ(piped.Output, ReadFile("file.tap"));
  std::string json = toFile.Output;
  // 10 is the length of "file.tap" with its two quotes. Once the name is exchanged, the two JSON
  // texts must be equal, seed, bytes and points included.
  json.replace(json.find("\"file.tap\""), 10, "\"-\"");
  EXPECT_EQ(piped.Error, json);
  // The one file is file.tap from the first run: the dash creates neither a file of that name nor
  // the default one.
  EXPECT_EQ(ListDirectory().size(), 1u);
}

// A name of letters beyond ASCII reaches the file system as the user typed
// it and is told back so, in the summary and in the JSON.
TEST_F(CommandLineTest, NamesAreToldAsGiven) {
  const std::string name = "árvíztűrő tükörfúrógép.tap";
  const auto result =
      RunProgram(Command({"--seed", "5", "--output", name, "--json"}), Headless(Comma.Locale));
  ASSERT_EQ(result.Status, Success) << result.Error;
  EXPECT_EQ(result.Error.rfind("korvane: wrote " + name + " (", 0), 0u) << result.Error;
  EXPECT_EQ(result.Output.rfind("{\"file\": \"" + name + "\", \"seed\": 5,", 0), 0u)
      << result.Output;
  // Going through u8string marks the bytes as UTF-8; a path made from a plain string would be read
  // in the system's narrow encoding on Windows.
  const fs::path path(std::u8string(name.begin(), name.end()));
  ASSERT_TRUE(fs::exists(path));
  const std::string program = ReadFile(path);
  // The last five bytes, M30 and its line end, show that the program was written to its end under
  // this name.
  EXPECT_EQ(program.substr(program.size() - 5), "M30\r\n");
}

// On a pipe a long run draws no bar: only the one line of its summary.
TEST_F(CommandLineTest, NoBarOnAPipe) {
  const auto piped =
      RunProgram(Command({"--revolutions", "3000", "--planes", "xy"}), Headless(Comma.Locale));
  EXPECT_EQ(piped.Status, Success);
  // A carriage return is what a bar would use to redraw itself on the same line.
  EXPECT_EQ(piped.Error.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(piped.Error.begin(), piped.Error.end(), '\n'), 1);
}

} // namespace
} // namespace korvane
