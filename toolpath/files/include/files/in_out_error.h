// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "runtime/user_error.h"

namespace korvane {

// The DOS-style error numbers of failed file operations (Windows' own error
// codes are such numbers). Those with a text of their own are reported by
// it, every other as "I/O error <number>".
enum InOutNumber : int {
  FileNotFound = 2,
  InvalidFilename = 3,
  TooManyOpenFiles = 4,
  FileAccessDenied = 5,
  // A file another program holds or changed.
  SharingViolation = 32,
  ReadBeyondEndOfFile = 100,
  DiskFull = 101,
  InvalidNumericInput = 106,
  // No space left on the file's disk or in its owner's quota.
  NoSpaceLeft = 112,
  // A file beyond the size limit.
  FileTooLarge = 223,
  // A name whose links lead on further than the system follows them
  // (Windows' own code for that, ERROR_CANT_RESOLVE_FILENAME).
  NameNotResolved = 1921,
  // An errno with no counterpart is reported as UnmappedBase + errno, above
  // every number that has a meaning of its own. (Windows needs no such base:
  // a code without a meaning of its own is reported as itself.)
  UnmappedBase = 10000,
};

// A failed file operation, reported by its error number's text.
class InOutError : public UserError {
public:
  explicit InOutError(int number);
  // The failure's text and then what else the user must know.
  InOutError(const InOutError &failure, const std::string &andThen);
};

// A failure after which a file's old content could not be put back: says
// so, and where the content is kept ("": nowhere, it is lost).
InOutError OldContentNotPutBack(const InOutError &failure, const std::string &keptIn);

// Maps the system's error code of a failed create, lock, write or close by
// meaning: an errno value, or on Windows a code of GetLastError.
int InOutNumberFor(int systemError);

} // namespace korvane
