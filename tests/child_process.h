// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace korvane::testing {

// Starts a program with exactly these arguments (the first is the program)
// and environment entries ("NAME=value"), its standard error going to the
// given descriptor and its standard input and output to /dev/null.
pid_t StartProgram(const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment, int errorDescriptor);

// The exit status of a started program: its code, or 128 + the signal that
// ended it.
int WaitForExit(pid_t child);

// Everything that can be read from a descriptor until its other end closes.
std::string ReadToEnd(int descriptor);

struct ProgramResult {
  int Status;
  std::string Error;
};

// Runs a program to its end, keeping what it wrote to standard error.
ProgramResult RunProgram(const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment);

} // namespace korvane::testing
