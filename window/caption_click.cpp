// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/caption_click.h"

#include <QMouseEvent>

namespace korvane {

CaptionClick::CaptionClick(QLabel *caption, QAbstractButton *box)
    : QObject(caption), Caption(caption), Box(box) {
  caption->installEventFilter(this);
}

bool CaptionClick::eventFilter(QObject *, QEvent *event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
    return false;
  const auto *mouse = static_cast<QMouseEvent *>(event);
  if (mouse->button() != Qt::LeftButton)
    return false;
  if (type == QEvent::MouseButtonRelease && Caption->rect().contains(mouse->position().toPoint()))
    Box->click();
  return true;
}

} // namespace korvane
