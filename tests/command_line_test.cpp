// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

#include "tests/child_process.h"
#include "tests/error_text.h"
#include "tests/directory_listing.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/window_controls.h"
#include "runtime/decimal_separator.h"
#include "command/generate_command.h"
#include "runtime/user_messages.h"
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

std::uint32_t Seed = 0;
std::uint32_t InjectedSeed() { return Seed; }

// The environment of a machine without a screen: no DISPLAY, no
// WAYLAND_DISPLAY, no Qt platform; only the locale.
std::vector<std::string> Headless(const std::string &locale) {
  return {"LC_ALL=" + locale, "PATH=/usr/bin:/bin"};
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
      ASSERT_EQ(result.Status, 0) << name << ": " << result.Error;
      const std::string fromCommand = ReadFile(ProgramFile::FileName);
      EXPECT_NE(result.Error.find("seed " + std::to_string(row.Seed)), std::string::npos);

      Seed = row.Seed;
      Generate(parameters, nullptr, Messages, {InjectedSeed});
      EXPECT_EQ(ReadFile(ProgramFile::FileName), fromCommand) << name;

      fs::remove(ProgramFile::FileName);
      TForm1 form(Messages);
      const testing::WindowControls controls(form);
      form.Surroundings.Clock = InjectedSeed;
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
  const auto result = RunProgram(
      Command({"--seed", "7", "--planes", "yz,xy", "--output", "nightly.tap"}),
      Headless(Comma.Locale));
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(ListDirectory().count(ProgramFile::FileName), 0u);
  const std::vector<int> points = PointsPerPass(ReadFile("nightly.tap"));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(result.Error, "korvane: wrote nightly.tap (X-Y " + std::to_string(points[0]) +
                              " points, Y-Z " + std::to_string(points[1]) +
                              " points; seed 7)\n");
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
    const std::string error = testing::ErrorTextOf(
        [&] { Generate(row.Parameters, &windowViews, Messages, {InjectedSeed}); });
    ASSERT_NE(error, "") << row.Options[1];
    const std::string expected = "korvane: " + ErrorBoxText(error) + "\n";
    WriteFile(ProgramFile::FileName, Previous);
    const auto result = RunProgram(Command(row.Options), Headless(Comma.Locale));
    EXPECT_EQ(result.Status, 1) << row.Options[1];
    EXPECT_EQ(result.Error, expected) << row.Options[1];
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, Previous}}))
        << row.Options[1];
  }
  for (const auto &missing : {std::vector<std::string>{"--planes", ""},
                              std::vector<std::string>{"--radius", ""}}) {
    const auto result = RunProgram(Command(missing), Headless(Comma.Locale));
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Error, "korvane: Hiányzó adatok!\n");
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, Previous}}));
  }
  const auto lost = RunProgram(Command({"--output", "no-such-directory/x.tap"}),
                               Headless(Comma.Locale));
  EXPECT_EQ(lost.Status, 1);
  EXPECT_EQ(lost.Error, "korvane: File not found.\n");
}

TEST_F(CommandLineTest, UsageMistakesExitWithTwo) {
  const std::vector<std::string> mistakes[] = {
      {"--bogus"},           {"--seed", "-1"},       {"--seed", "4294967296"},
      {"--seed", "12x"},     {"--seed", ""},         {"--planes", "xy,zz"},
      {"--planes", "xy,"},   {"extra"},              {"--radius"},
  };
  for (const auto &options : mistakes) {
    const auto result = RunProgram(Command(options), Headless(Comma.Locale));
    EXPECT_EQ(result.Status, 2) << options[0];
    EXPECT_EQ(result.Error.rfind("korvane: ", 0), 0u) << options[0];
    EXPECT_NE(result.Error.find("korvane generate --help"), std::string::npos) << options[0];
  }
  EXPECT_TRUE(ListDirectory().empty());
  EXPECT_EQ(RunProgram(Command({"--seed", "4294967295", "--revolutions", "0"}),
                       Headless(Comma.Locale))
                .Status,
            0);
}

// Waits until the run's hidden replacement file has something in it.
bool ReplacementGrows() {
  for (int tries = 0; tries < 2000; ++tries) {
    for (const auto &entry : fs::directory_iterator("."))
      if (entry.path().filename().string().rfind(".quelm.tap.", 0) == 0 &&
          entry.file_size() > 100000)
        return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST_F(CommandLineTest, InterruptOrTerminateStopsTheRunAndLeavesTheOldFile) {
  for (const int signal : {SIGINT, SIGTERM}) {
    WriteFile(ProgramFile::FileName, Previous);
    const pid_t child =
        testing::StartProgram(Command({"--revolutions", "100000"}), Headless(Comma.Locale),
                              STDERR_FILENO);
    ASSERT_TRUE(ReplacementGrows());
    kill(child, signal);
    EXPECT_EQ(testing::WaitForExit(child), 128 + signal);
    EXPECT_EQ(ListDirectory(), (DirectoryListing{{ProgramFile::FileName, Previous}}));
  }
}

// On a terminal a long run draws its bar; on a pipe, only the summary comes.
TEST_F(CommandLineTest, ProgressBarOnATerminalOnly) {
  int terminal = -1;
  int side = -1;
  ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
  const pid_t child = testing::StartProgram(Command({"--revolutions", "100000"}),
                                            Headless(Comma.Locale), side);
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
  EXPECT_EQ(testing::WaitForExit(child), 130);
  close(terminal);
  EXPECT_NE(shown.find("\r["), std::string::npos) << shown;
  EXPECT_NE(shown.find(" %"), std::string::npos) << shown;

  const auto piped = RunProgram(Command({"--revolutions", "3000", "--planes", "xy"}),
                                Headless(Comma.Locale));
  EXPECT_EQ(piped.Status, 0);
  EXPECT_EQ(piped.Error.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(piped.Error.begin(), piped.Error.end(), '\n'), 1);
}

} // namespace
} // namespace korvane
