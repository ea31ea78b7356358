// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>

namespace korvane {

// Qt does not pass a change of the regional settings on as a locale change;
// Windows announces it to every top-level window as WM_SETTINGCHANGE with
// "intl", and this filter sends the window a QEvent::LocaleChange then, so
// that it reads its settings again as it does on Linux. Every message goes
// on to Qt.
class RegionalSettingsFilter : public QAbstractNativeEventFilter {
public:
  explicit RegionalSettingsFilter(QWidget &window) : Window(window) {}

  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;

private:
  QWidget &Window;
};

} // namespace korvane
