// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/progress_dialog.h"

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>

#include "tests/progress_dialog_watcher.h"

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;

// A clock that the test moves on by hand.
Clock::time_point Now;
Clock::time_point TestClock() { return Now; }
void Wait(int milliseconds) { Now += std::chrono::milliseconds(milliseconds); }

QProgressDialog *OpenDialog() {
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    if (auto *dialog = qobject_cast<QProgressDialog *>(widget); dialog && dialog->isVisible())
      return dialog;
  }
  return nullptr;
}

// Until the run has gone on for the dialog's delay there is none; then it
// is up, and its bar shows whole percents cut down, never rounded up, moved
// once the bar's period has passed and not before.
TEST(RunProgressDialog, ShowsWholePercentsCutDown) {
  QWidget window;
  RunProgressDialog progress(&window, TestClock);
  Wait(RunProgressDialog::ShowAfterMilliseconds - 1);
  EXPECT_TRUE(progress.KeepRunning(0.5));
  EXPECT_EQ(OpenDialog(), nullptr);
  Wait(1);
  EXPECT_TRUE(progress.KeepRunning(0.996));
  QProgressDialog *dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->value(), 99);
  Wait(RunProgressDialog::ValueMilliseconds - 1);
  EXPECT_TRUE(progress.KeepRunning(1.0));
  EXPECT_EQ(dialog->value(), 99);
  Wait(1);
  EXPECT_TRUE(progress.KeepRunning(0.999));
  EXPECT_EQ(dialog->value(), 99);
  Wait(RunProgressDialog::ValueMilliseconds);
  EXPECT_TRUE(progress.KeepRunning(1.0));
  EXPECT_EQ(dialog->value(), 100);
  progress.Stop();
  EXPECT_FALSE(progress.KeepRunning(1.0));
}

// Opened at 0 % (where Qt's own timer would show the dialog once more) and
// moved on from there, the dialog is shown once, so a screen reader hears it
// open once.
TEST(RunProgressDialog, IsShownOnce) {
  QWidget window;
  const testing::ProgressDialogWatcher watcher;
  RunProgressDialog progress(&window, TestClock);
  Wait(RunProgressDialog::ShowAfterMilliseconds);
  EXPECT_TRUE(progress.KeepRunning(0));
  Wait(RunProgressDialog::ValueMilliseconds);
  EXPECT_TRUE(progress.KeepRunning(0.5));
  ASSERT_NE(OpenDialog(), nullptr);
  EXPECT_EQ(OpenDialog()->value(), 50);
  EXPECT_EQ(watcher.Shown, 1);
}

} // namespace
} // namespace korvane
