// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace korvane {

// A note for screen readers only: a widget of no size (so it changes no
// pixel) that screen readers see as a notification, which they speak when
// it appears, wherever the focus is. Say shows it anew with the text as its
// name.
class SpokenNote : public QWidget {
public:
  explicit SpokenNote(QWidget *parent);
  void Say(const QString &text);
};

} // namespace korvane
