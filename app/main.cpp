#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "toolpath/decimal_separator.h"
#include "toolpath/user_messages.h"
#include "window/main_window.h"
#include "window/message_boxes.h"

namespace {

bool DisplayAvailable() {
  const auto set = [](const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[]) {
  if (!DisplayAvailable()) {
    std::fputs("Korvane needs a display for its window; on a machine without one, run it as: "
               "xvfb-run korvane\n",
               stderr);
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setWindowIcon(QIcon(":/korvane.png"));
  korvane::ReadDecimalSeparator();
  korvane::MessageBoxes messages(QString::fromStdString(
      korvane::ApplicationTitle(QApplication::applicationFilePath().toStdString())));
  korvane::TForm1 Form1(messages);
  Form1.show();
  return QApplication::exec();
}
