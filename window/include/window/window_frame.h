// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

namespace korvane {

// The main window's frame as the system draws it, once the window is
// shown. On Linux the window manager draws it and Qt places it; on Windows
// (windows/window_frame.cpp) the window gets a dialog's frame, with no icon
// in its title bar (the taskbar and the Start menu show the program's own
// icon from its file), and its frame is placed by the system's own call.

// Gives the window the frame the system draws for it (on Windows a
// dialog's frame without a title-bar icon), its client area kept.
void UseDialogFrame(QWidget &window);

// The size of the window's frame, its title bar and borders included.
QSize FrameSize(const QWidget &window);

// Puts the frame's top-left corner at `place` on the screen.
void MoveFrame(QWidget &window, QPoint place);

} // namespace korvane
