// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// A failed file operation, carrying a DOS-style error number and its text:
// 2 "File not found", 3 "Invalid filename", 4 "Too many open files",
// 5 "File access denied", 100 "Read beyond end of file", 101 "Disk full",
// 106 "Invalid numeric input", any other "I/O error <number>" (among them
// 32, a file another program holds or changed; 112, a full disk; 223, a file
// beyond the size limit; 10000 + errno, a Linux error without a counterpart).
class InOutError : public std::runtime_error {
public:
  explicit InOutError(int number);
  int Number() const { return Code; }

private:
  int Code;
};

// The error numbers that Linux failures are mapped to by meaning.
enum InOutNumber : int {
  FileNotFound = 2,
  InvalidFilename = 3,
  TooManyOpenFiles = 4,
  FileAccessDenied = 5,
  SharingViolation = 32,
  DiskFull = 112,
  FileTooLarge = 223,
  // An errno with no counterpart is reported as UnmappedBase + errno, above
  // every number that has a meaning of its own.
  UnmappedBase = 10000,
};

// Maps an errno value of a failed create, lock, write or close.
int InOutNumberFor(int errnoValue);

} // namespace korvane
