// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The two ways Korvane speaks to the user: the information dialog (its one
// message of its own) and the application's standard error box. The window
// shows them; tests record them.
class UserMessages {
public:
  virtual ~UserMessages() = default;
  virtual void ShowInformation(const std::string &text) = 0;
  virtual void ShowError(const std::string &text) = 0;
};

// What the error box says of a file that a run cut off (killed, its power
// lost) had begun to write over, once its old program is back.
std::string CutOffRunUndoneText(const std::string &path);
// What the command line says of it on standard error, a line.
std::string CutOffRunUndoneLine(const std::string &path);

// An error's text as the error box shows it: a full stop is appended unless
// the last character is a full stop or a character of lower code.
std::string ErrorBoxText(std::string_view error);

// The application's title: the executable's file name without its directory
// and without everything from its first ".", every character after the first
// in lower case.
std::string ApplicationTitle(std::string_view executablePath);

} // namespace korvane
