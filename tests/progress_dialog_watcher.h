// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QProgressDialog>

namespace korvane::testing {

// Counts the shows of progress dialogs while it lives.
class ProgressDialogWatcher : public QObject {
public:
  ProgressDialogWatcher() { QApplication::instance()->installEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    Shown += event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(watched) != nullptr;
    return false;
  }
  int Shown = 0;
};

} // namespace korvane::testing
