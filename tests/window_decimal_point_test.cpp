// SPDX-License-Identifier: GPL-3.0-or-later
// The window's program under --decimal-point: the option leaves the
// arguments Qt reads, and from then on every number is read and written
// with a point under a comma locale, a change of the settings included; the
// Z factor starts as "0.5", so the defaults make a run. A program of its
// own, for the point it keeps is the process's, and one test, which looks
// first at the window's program without the option.
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "app/window_options.h"
#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "tests/fixed_surroundings.h"
#include "tests/locale_guard.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/window_controls.h"
#include "window/main_window.h"

namespace korvane {
namespace {

TEST(WindowDecimalPoint, KeepsThePointUnderACommaLocale) {
  testing::LocaleGuard locale;
  if (!locale.UseProcessLocale("hu_HU.UTF-8"))
    GTEST_SKIP() << "hu_HU.UTF-8 is not installed";
  char program[] = "korvane-window";
  char option[] = "--decimal-point";
  char qtOption[] = "-reverse";
  // Without the option the arguments stay as they are and the comma locale's
  // separator holds.
  char *plainArgv[] = {program, qtOption, nullptr};
  int plainArgc = 2;
  TakeWindowOptions(plainArgc, plainArgv);
  EXPECT_EQ(plainArgc, 2);
  EXPECT_STREQ(plainArgv[1], "-reverse");
  ReadDecimalSeparator();
  EXPECT_EQ(DecimalSeparator(), ',');
  EXPECT_FALSE(DecimalPointKept());

  char *argv[] = {program, qtOption, option, nullptr};
  int argc = 3;
  TakeWindowOptions(argc, argv);
  ASSERT_EQ(argc, 2);
  EXPECT_STREQ(argv[1], "-reverse");
  EXPECT_EQ(argv[2], nullptr);
  // What the window's program does at its start.
  ReadDecimalSeparator();
  ASSERT_EQ(DecimalSeparator(), '.');

  testing::ScratchDirectory scratch;
  testing::RecordingMessages messages;
  TForm1 form(messages);
  const testing::WindowControls controls(form);
  EXPECT_EQ(controls.Edit5->text(), "0.5");
  QEvent settingsChanged(QEvent::LocaleChange);
  QApplication::sendEvent(&form, &settingsChanged);
  EXPECT_EQ(DecimalSeparator(), '.');
  form.SetSurroundings({testing::FixedSeed});
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  EXPECT_TRUE(messages.Errors.empty());
  const std::string file = testing::ReadFile(ProgramFile::FileName);
  EXPECT_NE(file.find("(Z szorz\xF3:0.5)\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\nX29."), std::string::npos) << file.substr(0, 200);
  EXPECT_EQ(file.find(','), std::string::npos);
}

} // namespace
} // namespace korvane
