// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/run_program.h"

namespace korvane::testing {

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

} // namespace korvane::testing
