// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <functional>

namespace korvane::testing {

// While it lives, calls `act` with the run's progress dialog each time the
// run lets the events through once the dialog is up, until `act` says it is
// done. It waits on no clock: a timer of no interval is due at every pass of
// the event loop, even where the clock stands still.
class WhileTheDialogIsUp {
public:
  explicit WhileTheDialogIsUp(std::function<bool(QProgressDialog *)> act) {
    QObject::connect(&Poll, &QTimer::timeout, [this, act] {
      for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QProgressDialog *>(widget);
        if (dialog != nullptr && dialog->isVisible()) {
          Poll.stop();
          if (!act(dialog))
            Poll.start();
          return;
        }
      }
    });
    Poll.start(0);
  }

private:
  QTimer Poll;
};

} // namespace korvane::testing
