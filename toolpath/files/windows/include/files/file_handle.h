// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// What the system names an open file by: a HANDLE, without the system's
// headers.
using FileHandle = void *;

} // namespace korvane
