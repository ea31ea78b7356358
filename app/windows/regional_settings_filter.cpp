// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/regional_settings_filter.h"

#include <QCoreApplication>
#include <QEvent>
#include <cwchar>
#include <windows.h>

namespace korvane {

bool RegionalSettingsFilter::nativeEventFilter(const QByteArray &eventType, void *message,
                                               qintptr *) {
  const MSG *native = static_cast<const MSG *>(message);
  if (eventType == "windows_generic_MSG" && native->message == WM_SETTINGCHANGE &&
      native->lParam != 0 &&
      std::wcscmp(reinterpret_cast<const wchar_t *>(native->lParam), L"intl") == 0) {
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&Window, &change);
  }
  return false;
}

} // namespace korvane
