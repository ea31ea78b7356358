// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/in_out_error.h"

#include <array>
#include <cerrno>
#include <string>

namespace korvane {
namespace {

// Each error number with its text (none: "I/O error <number>") and the errno
// values that map to it.
struct InOutMeaning {
  InOutNumber Number;
  const char *Text;
  std::array<int, 5> Errnos;
};

constexpr InOutMeaning Meanings[] = {
    {FileNotFound, "File not found", {ENOENT, ENXIO}}, // ENXIO: a pipe nobody reads
    {InvalidFilename, "Invalid filename", {ENOTDIR, ENAMETOOLONG, ELOOP}},
    {TooManyOpenFiles, "Too many open files", {EMFILE, ENFILE}},
    {FileAccessDenied, "File access denied", {EACCES, EPERM, EISDIR, EROFS, ETXTBSY}},
    {SharingViolation, nullptr, {}},
    {ReadBeyondEndOfFile, "Read beyond end of file", {}},
    {DiskFull, "Disk full", {}},
    {InvalidNumericInput, "Invalid numeric input", {}},
    {NoSpaceLeft, nullptr, {ENOSPC, EDQUOT}},
    {FileTooLarge, nullptr, {EFBIG}},
};

std::string InOutText(int number) {
  for (const InOutMeaning &meaning : Meanings) {
    if (meaning.Number == number && meaning.Text != nullptr)
      return meaning.Text;
  }
  return "I/O error " + std::to_string(number);
}

} // namespace

InOutError::InOutError(int number) : UserError(ErrorKind::InOut, InOutText(number)) {}

int InOutNumberFor(int errnoValue) {
  for (const InOutMeaning &meaning : Meanings) {
    for (const int mapped : meaning.Errnos) {
      if (mapped != 0 && mapped == errnoValue)
        return meaning.Number;
    }
  }
  return UnmappedBase + errnoValue;
}

} // namespace korvane
