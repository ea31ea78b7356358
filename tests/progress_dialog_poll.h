// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <functional>

namespace korvane::testing {

// While it lives, calls `act` with the run's progress dialog every few
// milliseconds once the dialog is up, until `act` says it is done.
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
    Poll.start(10);
  }

private:
  QTimer Poll;
};

} // namespace korvane::testing
