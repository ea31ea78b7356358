// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korvane::testing {

// How a program ended: with an exit code, or killed by a signal.
struct ExitStatus {
  int Code = 0;
  int Signal = 0;

  static ExitStatus Exited(int code) { return {code, 0}; }
  static ExitStatus KilledBy(int signal) { return {0, signal}; }
  bool operator==(const ExitStatus &) const = default;
};

void PrintTo(const ExitStatus &status, std::ostream *out);

struct ProgramResult {
  ExitStatus Status;
  std::string Error;
  std::string Output;
};

// Runs a program to its end with these arguments (the first is the program,
// all UTF-8) and environment entries ("NAME=value"), its standard input
// empty, keeping what it wrote to standard output and standard error. On
// POSIX systems the entries are its whole environment; on Windows they are
// laid over the test's own, which holds the path to the DLLs, and the lines
// of Korvane's texts, which end in "\r\n" there, end in "\n" as on POSIX
// systems (a program sent to standard output keeps its bytes).
ProgramResult RunProgram(const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment);

} // namespace korvane::testing
