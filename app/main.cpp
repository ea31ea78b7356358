// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/generate_command_line.h"
#include "runtime/decimal_separator.h"
#include "window/main_window.h"
#include "window/message_boxes.h"
#include "window/qt_texts.h"

namespace {

bool DisplayAvailable() {
  const auto set = [](const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// Answers --version and --help without a display; every other argument is
// ignored. Returns true when it answered.
bool AnsweredCommandLine(int argc, char *argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("korvane " KORVANE_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("Usage: korvane\n"
                "       korvane generate [options]\n"
                "Opens the window that writes quelm.tap, a G-code program, into the current "
                "directory;\n"
                "with generate, writes one program without a window (see korvane generate "
                "--help).");
      return true;
    }
  }
  return false;
}

} // namespace

int main(int argc, char *argv[]) {
  if (argc > 1 && std::strcmp(argv[1], "generate") == 0)
    return korvane::RunGenerateCommand(argc, argv);
  if (AnsweredCommandLine(argc, argv))
    return 0;
  if (!DisplayAvailable()) {
    std::fputs("Korvane needs a display for its window; on a machine without one, run it as: "
               "xvfb-run korvane\n",
               stderr);
    return 1;
  }
  QApplication application(argc, argv);
  // Desktops that know the entry take the icon from it; X11 window managers
  // and task switchers read the window's own, which Qt would otherwise fill
  // with a generic one.
  QGuiApplication::setDesktopFileName(KORVANE_DESKTOP_ID);
  QIcon icon;
  icon.addFile(":/48x48/korvane.png");
  icon.addFile(":/256x256/korvane.png");
  QApplication::setWindowIcon(icon);
  korvane::UseHungarianQtTexts();
  korvane::ReadDecimalSeparator();
  korvane::MessageBoxes messages(korvane::DialogTitle());
  korvane::TForm1 Form1(messages);
  Form1.show();
  return QApplication::exec();
}
