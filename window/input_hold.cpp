// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/input_hold.h"

#include <QApplication>
#include <QEvent>

namespace korvane {
namespace {

// A filter on the whole application, in place for the life of an InputHold, drops the listed input
// events bound for one window; other types, such as paint and close, pass.
bool IsInput(QEvent::Type type) {
  switch (type) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::Wheel:
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::Shortcut:
  case QEvent::ShortcutOverride:
  case QEvent::TouchBegin:
  case QEvent::TouchUpdate:
  case QEvent::TouchEnd:
  case QEvent::ContextMenu:
    return true;
  default:
    return false;
  }
}

} // namespace

InputHold::InputHold(QWidget *window) : Window(window) { qApp->installEventFilter(this); }

InputHold::~InputHold() { qApp->removeEventFilter(this); }

bool InputHold::eventFilter(QObject *watched, QEvent *event) {
  const auto *widget = qobject_cast<QWidget *>(watched);
  // True stops delivery. window() gives a child's top-level window, so the controls inside are
  // held too, while a dialog, being its own window, keeps its input.
  return widget != nullptr && widget->window() == Window && IsInput(event->type());
}

} // namespace korvane
