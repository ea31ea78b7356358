// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/program_input.h"

namespace korvane {

std::FILE *OpenProgramInput(const std::string &name) { return std::fopen(name.c_str(), "rb"); }

} // namespace korvane
