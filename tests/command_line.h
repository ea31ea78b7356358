// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "tests/run_program.h"

// The tests of `korvane` as a user calls it: KORVANE_PROGRAM is the build's
// program.
namespace korvane::testing {

// What stands in the output file before a run that must leave it.
inline constexpr const char *PreviousProgram = "(previous program)\r\nM30\r\n";

inline const ExitStatus Success = ExitStatus::Exited(0);

// `korvane generate` with these options.
inline std::vector<std::string> Command(std::vector<std::string> options) {
  options.insert(options.begin(), {KORVANE_PROGRAM, "generate"});
  return options;
}

} // namespace korvane::testing
