// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "window/standard_font.h"

namespace korvane::testing {

// The pass colors, as the window sets them: X-Y blue, Y-Z red, X-Z green.
inline const QColor Blue(0, 0, 200);
inline const QColor Red(200, 0, 0);
inline const QColor Green(0, 200, 0);

// Where a view writes its label.
inline const QRect LabelCorner(0, 0, 48, 26);

inline int CountColor(const QImage &picture, QColor color) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      count += picture.pixelColor(x, y) == color;
  return count;
}

inline int NonWhiteIn(const QImage &picture, QRect region) {
  int count = 0;
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x)
      count += picture.pixelColor(x, y) != Qt::white;
  return count;
}

// Whether this platform draws the window's letters as the empty box it
// draws for a character no font has (Qt's offscreen platform under Wine
// does, though its Windows platform draws them): the labels' pixels
// cannot be checked then.
inline bool LettersDrawnAsBoxes() {
  const auto drawn = [](const QString &text) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(StandardFace(14, true));
    painter.drawText(4, 20, text);
    return picture;
  };
  return drawn(QStringLiteral("X")) == drawn(QString(QChar(0xFFFF)));
}

// Whether the picture shows its label and nothing else.
inline bool OnlyLabel(const QImage &picture) {
  const int label = NonWhiteIn(picture, LabelCorner);
  return label > 0 && NonWhiteIn(picture, picture.rect()) == label;
}

inline QRect ColorBounds(const QImage &picture, QColor color) {
  QRect bounds;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixelColor(x, y) == color)
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}

} // namespace korvane::testing
