// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/in_out_error.h"

#include <string>
#include <utility>

namespace korvane {
namespace {

// The error numbers that have a text of their own; every other is told as
// "I/O error <number>".
struct InOutText {
  InOutNumber Number;
  const char *Text;
};

constexpr InOutText Texts[] = {
    {FileNotFound, "File not found"},
    {InvalidFilename, "Invalid filename"},
    {TooManyOpenFiles, "Too many open files"},
    {FileAccessDenied, "File access denied"},
    {ReadBeyondEndOfFile, "Read beyond end of file"},
    {DiskFull, "Disk full"},
    {InvalidNumericInput, "Invalid numeric input"},
};

std::string TextOf(int number) {
  for (const InOutText &text : Texts) {
    if (text.Number == number)
      return text.Text;
  }
  return "I/O error " + std::to_string(number);
}

} // namespace

InOutError::InOutError(int number) : UserError(ErrorKind::InOut, TextOf(number)) {}

InOutError::InOutError(int number, FailedCall call)
    : UserError(ErrorKind::InOut, TextOf(number)), Failed(std::move(call)) {}

InOutError::InOutError(const InOutError &failure, const std::string &andThen)
    : UserError(ErrorKind::InOut, std::string(failure.what()) + ". " + andThen),
      Failed(failure.Failed) {}

void InOutError::On(const std::string &path) {
  if (Failed && Failed->Path.empty())
    Failed->Path = path;
}

std::string InOutError::CallLine() const {
  if (!Failed)
    return "";
  return Failed->Name + (Failed->Path.empty() ? "" : " " + Failed->Path) + ": " + Failed->Reason;
}

InOutError CallFailure(const char *call, int systemError, const std::string &path) {
  return {InOutNumberFor(systemError), {call, path, SystemErrorText(systemError)}};
}

InOutError OldContentNotPutBack(const InOutError &failure, const std::string &keptIn) {
  return {failure, keptIn.empty()
                       ? "The old content could not be put back."
                       : "The old content could not be put back; it is kept in " + keptIn};
}

} // namespace korvane
