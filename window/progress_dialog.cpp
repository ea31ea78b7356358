// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/progress_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <cmath>

#include "window/message_boxes.h"

namespace korvane {
namespace {

// A progress dialog that can be shown the way its own timer shows it, so
// that it knows it has been shown and no later value or timer shows it
// again (from Qt 6.8 on, a second show sends the window's Show again, and a
// screen reader hears the dialog open twice).
class ProgressDialog : public QProgressDialog {
public:
  using QProgressDialog::forceShow;
  using QProgressDialog::QProgressDialog;
};

} // namespace

RunProgressDialog::RunProgressDialog(QWidget *window, ProgressClock clock)
    : Window(window), Clock(clock), Start(clock()) {}

// The dialog took the activation from the window as it opened; without a
// window manager that hands it back to the dialog's parent (none at all,
// or one that leaves the focus where the pointer is) no window would take
// the keys after the run, and Enter on the focused button would do nothing.
RunProgressDialog::~RunProgressDialog() {
  if (Dialog && Dialog->isActiveWindow())
    Window->activateWindow();
}

bool RunProgressDialog::KeepRunning(double fractionDone) {
  if (!Dialog) {
    if (!Passed(Start, ShowAfterMilliseconds))
      return !Stopped;
    Open(fractionDone);
  }
  if (Passed(LastValue, ValueMilliseconds)) {
    Dialog->setValue(static_cast<int>(std::floor(fractionDone * Steps)));
    LastValue = Clock();
  }
  if (Passed(LastRepaint, RepaintMilliseconds)) {
    Window->update();
    LastRepaint = Clock();
  }
  // The events that are waiting: the press of "Mégse", a request to close
  // the window, the repaints.
  QCoreApplication::processEvents();
  return !Stopped;
}

// Not modal: a modal dialog would swallow the window manager's request to
// close the window; the hold keeps the window's input away instead.
void RunProgressDialog::Open(double fractionDone) {
  Hold = std::make_unique<InputHold>(Window);
  const QString text = QStringLiteral("G kód készítése folyamatban…");
  auto dialog = std::make_unique<ProgressDialog>(text, QStringLiteral("Mégse"), 0, Steps, Window);
  // The bar is named by the text, and the label stays a label of no other
  // control, so that a screen reader reads it out as the dialog opens.
  auto *bar = new QProgressBar(dialog.get());
  bar->setAccessibleName(text);
  auto *label = new QLabel(text, dialog.get());
  dialog->setBar(bar);
  dialog->setLabel(label);
  bar->setRange(0, Steps);
  dialog->setWindowTitle(DialogTitle());
  dialog->setWindowModality(Qt::NonModal);
  dialog->setMinimumDuration(0);
  dialog->setAutoReset(false);
  dialog->setAutoClose(false);
  dialog->setValue(static_cast<int>(std::floor(fractionDone * Steps)));
  // "Mégse", Escape and the dialog's close box stop the run, and the dialog
  // goes with the run once its file is settled. Hidden first, as the dialog
  // would hide itself, it would hold the run for as long as the system
  // takes to hide a window: Wine's X11 driver waits up to two seconds for a
  // window manager to take the window back, which none may ever do.
  QObject::disconnect(dialog.get(), &QProgressDialog::canceled, dialog.get(), nullptr);
  QObject::connect(dialog.get(), &QProgressDialog::canceled, [this] { Stop(); });
  dialog->forceShow();
  Dialog = std::move(dialog);
  // The window's keys are held, so the dialog takes them: Escape cancels.
  Dialog->activateWindow();
  LastRepaint = LastValue = Clock();
}

bool RunProgressDialog::Passed(std::chrono::steady_clock::time_point since,
                               int milliseconds) const {
  return Clock() - since >= std::chrono::milliseconds(milliseconds);
}

} // namespace korvane
