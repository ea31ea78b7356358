// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/image_control.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace korvane {

namespace {

// Screen readers meet a view as a picture, with its name and description.
QAccessibleInterface *AsPicture(const QString &, QObject *object) {
  auto *image = dynamic_cast<TImage *>(object);
  return image == nullptr ? nullptr : new QAccessibleWidget(image, QAccessible::Graphic);
}

} // namespace

TImage::TImage(const PlaneViews &views, PlaneView view, QWidget *parent)
    : QWidget(parent), Views(views), View(view) {
  static const bool installed = (QAccessible::installFactory(AsPicture), true);
  static_cast<void>(installed);
}

void TImage::paintEvent(QPaintEvent *) {
  if (const QImage *picture = Views.Picture(View)) {
    QPainter painter(this);
    painter.drawImage(0, 0, *picture);
  }
}

} // namespace korvane
