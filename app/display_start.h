// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <memory>

namespace korvane {

// Starts the application on its display. Where the display cannot be used
// (a stale DISPLAY, a refused connection), Qt's platform start fails; then
// one line says so on standard error and the program exits with 1 instead of
// aborting. Qt's own messages of the start are passed on once it succeeded.
std::unique_ptr<QApplication> StartOnDisplay(int &argc, char *argv[]);

} // namespace korvane
