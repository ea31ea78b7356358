// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/box_text.h"

namespace korvane {
namespace {

// Runs of characters without a blank longer than this get a line-break
// opportunity after every so many.
constexpr qsizetype LongestUnbrokenRun = 40;
constexpr QChar ZeroWidthSpace(0x200B);
const QString Ellipsis = QString::fromUtf8(" … ");

QString WithoutMiddle(const QString &text, qsizetype longest) {
  if (text.size() <= longest)
    return text;
  const qsizetype half = (longest - Ellipsis.size()) / 2;
  return text.left(half) + Ellipsis + text.right(half);
}

QString Breakable(const QString &text) {
  QString breakable;
  qsizetype run = 0;
  for (const QChar c : text) {
    run = c.isSpace() ? 0 : run + 1;
    if (run > LongestUnbrokenRun) {
      breakable += ZeroWidthSpace;
      run = 1;
    }
    breakable += c;
  }
  return breakable;
}

} // namespace

QString ShownBoxText(const QString &text, qsizetype longest) {
  return Breakable(WithoutMiddle(text, longest));
}

} // namespace korvane
