// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>
#include <sys/types.h>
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

// Starts a program with exactly these arguments (the first is the program)
// and environment entries ("NAME=value"), its standard output and error going
// to the given descriptors (-1: /dev/null) and its standard input from
// /dev/null. In a group of its own when asked.
pid_t StartProgram(const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment, int errorDescriptor,
                   int outputDescriptor = -1, bool ownGroup = false);

// How a started program ended.
ExitStatus WaitForExit(pid_t child);

// Everything that can be read from a descriptor until its other end closes.
std::string ReadToEnd(int descriptor);

struct ProgramResult {
  ExitStatus Status;
  std::string Error;
  std::string Output;
};

// Runs a program to its end, keeping what it wrote to standard output and
// standard error.
ProgramResult RunProgram(const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment);

} // namespace korvane::testing
