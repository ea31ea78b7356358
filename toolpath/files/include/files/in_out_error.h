// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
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

// The system call that failed, on what, and the system's own words for why:
// what the command line tells on the line after the error's text.
struct FailedCall {
  // The call's own name ("fsync", "openat", "WriteFile").
  std::string Name;
  // The file it was made on, as the user named it or as Korvane named its
  // own (a journal, a hidden replacement); "" until someone who knows it
  // says so (see InOutError::On).
  std::string Path;
  // The system's text for the error ("Input/output error").
  std::string Reason;
};

// A failed file operation, reported by its error number's text; one that a
// system call's failure caused also keeps that call (see FailedCall), which
// the text itself never shows.
class InOutError : public UserError {
public:
  explicit InOutError(int number);
  InOutError(int number, FailedCall call);
  // The failure's text and then what else the user must know.
  InOutError(const InOutError &failure, const std::string &andThen);

  // The failed call, if a system call failed.
  const std::optional<FailedCall> &Call() const { return Failed; }
  // Names the file of a failed call that did not know it; a call that
  // knew its own path keeps it.
  void On(const std::string &path);
  // "<call> <path>: <reason>" (without the path when none is known), or ""
  // when no system call failed.
  std::string CallLine() const;

private:
  std::optional<FailedCall> Failed;
};

// A failure after which a file's old content could not be put back: says
// so, and where the content is kept ("": nowhere, it is lost).
InOutError OldContentNotPutBack(const InOutError &failure, const std::string &keptIn);

// Maps the system's error code of a failed create, lock, write or close by
// meaning: an errno value, or on Windows a code of GetLastError.
int InOutNumberFor(int systemError);

// The system's own text for an error code (strerror, or on Windows
// FormatMessageW's text).
std::string SystemErrorText(int systemError);

// The error of the named call that failed with the system's error code,
// mapped by InOutNumberFor; path as in FailedCall.
InOutError CallFailure(const char *call, int systemError, const std::string &path = "");

} // namespace korvane
