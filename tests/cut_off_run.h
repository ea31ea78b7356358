// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace korvane::testing {

// Leaves the file `name` (in the current directory) as a run writing
// `program` in place leaves it when it is cut off during its copy: its
// journal in the state directory in use (see StateDirectory), and the first
// bytes of the program written over the old ones.
void LeaveCutOffRun(const std::string &name, const std::string &program);

} // namespace korvane::testing
