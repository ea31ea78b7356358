// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/window_icon.h"
#include "app/window_options.h"
#include "app/windows/regional_settings_filter.h"
#include "files/output_file.h"
#include "files/rollback_journal.h"
#include "runtime/decimal_separator.h"
#include "runtime/user_messages.h"
#include "window/main_window.h"
#include "window/message_boxes.h"
#include "window/qt_texts.h"

// The window's own program. Started from the Start menu or by korvane.exe,
// it is one program with the console program beside it, whose name the
// user knows: the application, and with it the dialogs' caption, is named
// after korvane.exe ("korvane"). The files that cut-off runs had begun to
// write over, given back their old programs, are told first.
int main(int argc, char *argv[]) {
  korvane::TakeWindowOptions(argc, argv);
  const std::vector<std::string> undone = korvane::RollBackCutOffRuns();
  std::atexit(korvane::AbandonUnfinishedFiles);
  QCoreApplication::setApplicationName(
      QString::fromStdString(korvane::ApplicationTitle(KORVANE_CONSOLE_PROGRAM)));
  QApplication application(argc, argv);
  korvane::SetWindowIcon();
  korvane::UseHungarianQtTexts();
  korvane::ReadDecimalSeparator();
  korvane::MessageBoxes messages(korvane::DialogTitle());
  for (const std::string &path : undone)
    messages.ShowError(korvane::CutOffRunUndoneText(path));
  korvane::TForm1 Form1(messages);
  korvane::RegionalSettingsFilter settings(Form1);
  application.installNativeEventFilter(&settings);
  Form1.show();
  return QApplication::exec();
}
