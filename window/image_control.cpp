// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/image_control.h"

#include <QPainter>

namespace korvane {

TImage::TImage(const PlaneViews &views, PlaneView view, QWidget *parent)
    : QWidget(parent), Views(views), View(view) {}

void TImage::paintEvent(QPaintEvent *) {
  if (const QImage *picture = Views.Picture(View)) {
    QPainter painter(this);
    painter.drawImage(0, 0, *picture);
  }
}

} // namespace korvane
