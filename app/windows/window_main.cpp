// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <cstdlib>
#include <cwchar>
#include <windows.h>

#include "app/window_icon.h"
#include "files/output_file.h"
#include "runtime/decimal_separator.h"
#include "runtime/user_messages.h"
#include "window/main_window.h"
#include "window/message_boxes.h"
#include "window/qt_texts.h"

namespace {

// Qt does not pass a change of the regional settings on as a locale change;
// the system announces it to every top-level window as WM_SETTINGCHANGE
// with "intl", and the window hears of it as it does on Linux.
class RegionalSettingsFilter : public QAbstractNativeEventFilter {
public:
  explicit RegionalSettingsFilter(QWidget &window) : Window(window) {}

  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
    const MSG *native = static_cast<const MSG *>(message);
    if (eventType == "windows_generic_MSG" && native->message == WM_SETTINGCHANGE &&
        native->lParam != 0 &&
        std::wcscmp(reinterpret_cast<const wchar_t *>(native->lParam), L"intl") == 0) {
      QEvent change(QEvent::LocaleChange);
      QCoreApplication::sendEvent(&Window, &change);
    }
    return false;
  }

private:
  QWidget &Window;
};

} // namespace

// The window's own program. The dialogs bear the name of the console
// program beside it, korvane, which the user knows.
int main(int argc, char *argv[]) {
  std::atexit(korvane::AbandonUnfinishedFiles);
  QCoreApplication::setApplicationName(
      QString::fromStdString(korvane::ApplicationTitle(KORVANE_CONSOLE_PROGRAM)));
  QApplication application(argc, argv);
  korvane::SetWindowIcon();
  korvane::UseHungarianQtTexts();
  korvane::ReadDecimalSeparator();
  korvane::MessageBoxes messages(korvane::DialogTitle());
  korvane::TForm1 Form1(messages);
  RegionalSettingsFilter settings(Form1);
  application.installNativeEventFilter(&settings);
  Form1.show();
  return QApplication::exec();
}
