// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_icon.h"

#include <QApplication>
#include <QIcon>

namespace korvane {

void SetWindowIcon() {
  // Desktops that know the entry take the icon from it; X11 window managers
  // and task switchers read the window's own, which Qt would otherwise fill
  // with a generic one.
  QGuiApplication::setDesktopFileName(KORVANE_DESKTOP_ID);
  QIcon icon;
  icon.addFile(":/48x48/korvane.png");
  icon.addFile(":/256x256/korvane.png");
  QApplication::setWindowIcon(icon);
}

} // namespace korvane
