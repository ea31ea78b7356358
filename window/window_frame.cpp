// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/window_frame.h"

namespace korvane {

// The window manager draws the frame from the window's flags.
void UseDialogFrame(QWidget &) {}

QSize FrameSize(const QWidget &window) { return window.frameGeometry().size(); }

void MoveFrame(QWidget &window, QPoint place) { window.move(place); }

} // namespace korvane
