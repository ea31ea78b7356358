// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/display_start.h"
#include "app/window_icon.h"
#include "app/window_options.h"
#include "cli/process_signals.h"
#include "files/output_file.h"
#include "files/rollback_journal.h"
#include "runtime/decimal_separator.h"
#include "runtime/user_messages.h"
#include "window/main_window.h"
#include "window/message_boxes.h"
#include "window/qt_texts.h"

namespace {

// A cancel signal closes the window, which stops a run under way first; the
// loop ends once the run has ended. The files that cut-off runs had begun to
// write over, given back their old programs, are told first.
int RunWindow(int argc, char *argv[], const std::vector<std::string> &undone) {
  // Qt would name the application after this program's file; it bears the
  // name of the program that was started, which captions the dialogs.
  QCoreApplication::setApplicationName(QString::fromStdString(korvane::ApplicationTitle(argv[0])));
  const std::unique_ptr<QApplication> application = korvane::StartOnDisplay(argc, argv);
  korvane::SetWindowIcon();
  korvane::UseHungarianQtTexts();
  korvane::ReadDecimalSeparator();
  korvane::MessageBoxes messages(korvane::DialogTitle());
  for (const std::string &path : undone)
    messages.ShowError(korvane::CutOffRunUndoneText(path));
  korvane::TForm1 Form1(messages);
  korvane::CatchCancelSignals();
  QSocketNotifier cancel(korvane::CancelSignalDescriptor(), QSocketNotifier::Read);
  QObject::connect(&cancel, &QSocketNotifier::activated, &Form1, [&Form1] {
    Form1.close();
    QCoreApplication::exit();
  });
  Form1.show();
  return QApplication::exec();
}

} // namespace

// The window's own program, which `korvane` starts when it is to open the
// window.
int main(int argc, char *argv[]) {
  korvane::TakeWindowOptions(argc, argv);
  const std::vector<std::string> undone = korvane::RollBackCutOffRuns();
  korvane::IgnoreWriteSignals();
  // A lost display ends the process through exit(): files still being
  // written go back to what they were.
  std::atexit(korvane::AbandonUnfinishedFiles);
  const int status = RunWindow(argc, argv, undone);
  if (korvane::CaughtCancelSignal() != 0)
    korvane::DieOf(korvane::CaughtCancelSignal());
  return status;
}
