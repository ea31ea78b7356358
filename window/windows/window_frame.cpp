// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/window_frame.h"

#include <QGuiApplication>
#include <windows.h>

namespace korvane {
namespace {

// Whether the window is one of the system's: not on a platform of Qt's
// own without them (offscreen, as most tests run), where Qt's geometry is
// all there is.
bool SystemWindow() { return QGuiApplication::platformName() == QLatin1String("windows"); }

HWND Native(const QWidget &window) { return reinterpret_cast<HWND>(window.winId()); }

// A length of the system's pixels in Qt's, which differ where the system
// scales its screen.
QPoint InQtPixels(const QWidget &window, QPoint systemPixels) {
  return (QPointF(systemPixels) / window.devicePixelRatioF()).toPoint();
}

RECT FrameRect(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return frame;
}

} // namespace

// A window with a dialog's frame (WS_EX_DLGMODALFRAME) and no icon of its
// own shows none in its title bar; the taskbar and the Start menu then take
// the program's icon from its file. The frame around the client area is
// worked out for the new style, so that the client area keeps its size.
void UseDialogFrame(QWidget &window) {
  if (!SystemWindow())
    return;
  const HWND native = Native(window);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(native, GWL_STYLE));
  const DWORD extended =
      static_cast<DWORD>(GetWindowLongPtrW(native, GWL_EXSTYLE)) | WS_EX_DLGMODALFRAME;
  SetWindowLongPtrW(native, GWL_EXSTYLE, static_cast<LONG_PTR>(extended));
  SendMessageW(native, WM_SETICON, ICON_SMALL, 0);
  SendMessageW(native, WM_SETICON, ICON_BIG, 0);
  RECT client{};
  GetClientRect(native, &client);
  AdjustWindowRectEx(&client, style, FALSE, extended);
  const RECT frame = FrameRect(native);
  SetWindowPos(native, nullptr, frame.left, frame.top, client.right - client.left,
               client.bottom - client.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

QSize FrameSize(const QWidget &window) {
  if (!SystemWindow())
    return window.frameGeometry().size();
  const RECT frame = FrameRect(Native(window));
  const QPoint size = InQtPixels(window, {frame.right - frame.left, frame.bottom - frame.top});
  return {size.x(), size.y()};
}

// Qt places a window's frame leaving room for the invisible borders it
// expects Windows to draw around every frame (under Wine, which draws
// none, the frame stood four pixels to the left of its place), so the
// client area is placed instead, within the frame the system has drawn.
void MoveFrame(QWidget &window, QPoint place) {
  if (!SystemWindow())
    return window.move(place);
  const HWND native = Native(window);
  const RECT frame = FrameRect(native);
  POINT client{0, 0};
  ClientToScreen(native, &client);
  const QPoint border = InQtPixels(window, {client.x - frame.left, client.y - frame.top});
  window.setGeometry(QRect(place + border, window.size()));
}

} // namespace korvane
