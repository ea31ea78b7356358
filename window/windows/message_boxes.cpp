// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/message_boxes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <windows.h>

#include "window/box_text.h"

namespace korvane {
namespace {

// The main window, which owns the boxes: the active one, or else the one
// that is shown.
HWND Owner() {
  if (const QWidget *active = QApplication::activeWindow())
    return reinterpret_cast<HWND>(active->winId());
  for (const QWidget *window : QApplication::topLevelWidgets())
    if (window->isVisible())
      return reinterpret_cast<HWND>(window->winId());
  return nullptr;
}

HHOOK CenteringHook = nullptr;

// Puts the box in the middle of its screen's work area as it is first
// activated, with its final size, as Linux's boxes stand.
LRESULT CALLBACK CenterOnActivation(int code, WPARAM window, LPARAM detail) {
  if (code == HCBT_ACTIVATE) {
    const HWND box = reinterpret_cast<HWND>(window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT frame{};
    if (GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor) &&
        GetWindowRect(box, &frame)) {
      const RECT &area = monitor.rcWork;
      const int width = frame.right - frame.left;
      const int height = frame.bottom - frame.top;
      SetWindowPos(box, nullptr, area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    UnhookWindowsHookEx(CenteringHook);
    CenteringHook = nullptr;
    return 0;
  }
  return CallNextHookEx(CenteringHook, code, window, detail);
}

// The system's message box, owned by the main window, with one OK, which
// Enter and Escape press.
void ShowModal(const QString &title, const std::string &text, UINT icon) {
  const QString shown = ShownBoxText(QString::fromStdString(text));
  CenteringHook = SetWindowsHookExW(WH_CBT, CenterOnActivation, nullptr, GetCurrentThreadId());
  MessageBoxW(Owner(), reinterpret_cast<const wchar_t *>(shown.utf16()),
              reinterpret_cast<const wchar_t *>(title.utf16()), MB_OK | icon);
  if (CenteringHook != nullptr) {
    UnhookWindowsHookEx(CenteringHook);
    CenteringHook = nullptr;
  }
}

} // namespace

QString DialogTitle() { return QCoreApplication::applicationName(); }

MessageBoxes::MessageBoxes(QString title) : Title(std::move(title)) {}

void MessageBoxes::ShowInformation(const std::string &text) { ShowModal(Title, text, 0); }

void MessageBoxes::ShowError(const std::string &text) { ShowModal(Title, text, MB_ICONSTOP); }

} // namespace korvane
