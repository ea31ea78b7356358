// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "window/plane_views.h"

namespace korvane {

// An image control: paints its view's picture unscaled at the top-left
// corner, or nothing, so that the window's background shows.
class TImage : public QWidget {
public:
  TImage(const PlaneViews &views, PlaneView view, QWidget *parent);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  const PlaneViews &Views;
  const PlaneView View;
};

} // namespace korvane
