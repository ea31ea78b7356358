// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/spoken_note.h"

#include <QAccessibleWidget>

namespace korvane {
namespace {

// Presents a zero-sized widget to accessibility tools as a notification named by its text; the
// factory returns null for other objects.
QAccessibleInterface *NotificationFor(const QString &, QObject *object) {
  auto *note = dynamic_cast<SpokenNote *>(object);
  return note != nullptr ? new QAccessibleWidget(note, QAccessible::Notification) : nullptr;
}

} // namespace

SpokenNote::SpokenNote(QWidget *parent) : QWidget(parent) {
  [[maybe_unused]] static const bool factoryInstalled = [] {
    QAccessible::installFactory(NotificationFor);
    return true;
  }();
  setGeometry(0, 0, 0, 0);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void SpokenNote::Say(const QString &text) {
  // show() does nothing on a visible widget, so each note must hide first.
  hide();
  setAccessibleName(text);
  show();
}

} // namespace korvane
