// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QWidget>

namespace korvane {

// Keeps the user's input away from a window while it is held, as a modal
// dialog would, but lets the window manager's request to close it through,
// which a modal dialog swallows.
class InputHold : public QObject {
public:
  explicit InputHold(QWidget *window);
  ~InputHold() override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget *Window;
};

} // namespace korvane
