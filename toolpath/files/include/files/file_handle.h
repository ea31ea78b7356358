// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// What the system names an open file by: a descriptor.
using FileHandle = int;

} // namespace korvane
