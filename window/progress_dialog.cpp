// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/progress_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <cmath>

#include "window/message_boxes.h"

namespace korvane {

RunProgressDialog::RunProgressDialog(QWidget *window) : Window(window) { SinceStart.start(); }

bool RunProgressDialog::KeepRunning(double fractionDone) {
  if (!Dialog) {
    if (SinceStart.elapsed() < ShowAfterMilliseconds)
      return !Stopped;
    Open(fractionDone);
  }
  if (SinceValue.elapsed() >= ValueMilliseconds) {
    Dialog->setValue(static_cast<int>(std::floor(fractionDone * Steps)));
    SinceValue.restart();
  }
  if (SinceRepaint.elapsed() >= RepaintMilliseconds) {
    Window->update();
    SinceRepaint.restart();
  }
  // The events that are waiting: the press of "Mégse", a request to close
  // the window, the repaints.
  QCoreApplication::processEvents();
  return !Stopped && !Dialog->wasCanceled();
}

// Not modal: a modal dialog would swallow the window manager's request to
// close the window; the hold keeps the window's input away instead.
void RunProgressDialog::Open(double fractionDone) {
  Hold = std::make_unique<InputHold>(Window);
  const QString text = QStringLiteral("G kód készítése folyamatban…");
  Dialog = std::make_unique<QProgressDialog>(text, QStringLiteral("Mégse"), 0, Steps, Window);
  // The bar is named by the text, and the label stays a label of no other
  // control, so that a screen reader reads it out as the dialog opens.
  auto *bar = new QProgressBar(Dialog.get());
  bar->setAccessibleName(text);
  auto *label = new QLabel(text, Dialog.get());
  Dialog->setBar(bar);
  Dialog->setLabel(label);
  bar->setRange(0, Steps);
  Dialog->setWindowTitle(DialogTitle());
  Dialog->setWindowModality(Qt::NonModal);
  Dialog->setMinimumDuration(0);
  Dialog->setAutoReset(false);
  Dialog->setAutoClose(false);
  Dialog->setValue(static_cast<int>(std::floor(fractionDone * Steps)));
  Dialog->show();
  // The window's keys are held, so the dialog takes them: Escape cancels.
  Dialog->activateWindow();
  SinceRepaint.start();
  SinceValue.start();
}

} // namespace korvane
