// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QObject>

namespace korvane {

// Makes a click on a box's caption click the box, once, as a click on the box
// itself would: it toggles and raises the box's click.
class CaptionClick : public QObject {
public:
  CaptionClick(QLabel *caption, QAbstractButton *box);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QLabel *Caption;
  QAbstractButton *Box;
};

} // namespace korvane
