// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "runtime/user_messages.h"

namespace korvane {

// The caption of Korvane's dialogs: the application's name, which the
// window program's entry sets to the application's title (ApplicationTitle)
// of the program the user started: on Linux the file of the first argument
// (`korvane` passes its own file to the window program it starts), on
// Windows korvane.exe, the program's one executable name, whichever of its
// two files was started.
QString DialogTitle();

// The real dialogs, captioned with the application's title: the information
// dialog (no icon, one "OK" that is default and cancel button, centered on the
// screen) and the standard error box (stop icon, one OK). They are Qt's
// boxes on Linux and the system's own (MessageBoxW, owned by the main
// window) on Windows.
class MessageBoxes : public UserMessages {
public:
  explicit MessageBoxes(QString title);
  void ShowInformation(const std::string &text) override;
  void ShowError(const std::string &text) override;

private:
  QString Title;
};

} // namespace korvane
