// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// What kind of failure ended a run.
enum class ErrorKind {
  NotANumber,     // a parameter text that is no number
  FloatingPoint,  // a division by zero, an overflow or an invalid operation
  StepOutOfRange, // a step bound that could never end a pass
  NoRoomForFile,  // a program too large for the free space of its disk
  InOut,          // a failed file operation
  OutOfMemory,    // an allocation that failed
};

// Every failure of a run: the exact text the user is shown, and its kind. A
// run that its observer stops is no failure and no UserError.
class UserError : public std::runtime_error {
public:
  UserError(ErrorKind kind, const std::string &text) : std::runtime_error(text), Which(kind) {}
  ErrorKind Kind() const { return Which; }

private:
  ErrorKind Which;
};

// The text of a failed allocation.
inline constexpr const char *OutOfMemoryText = "Out of memory";

} // namespace korvane
