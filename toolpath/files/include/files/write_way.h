// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// How an output file's bytes reach it: where it stands, as a stream (a
// device, a pipe, this process's own output); or, for a regular file or a
// new one, through a new file beside it that replaces the old one only once
// it is whole, or written where it stands with its old bytes kept aside.
enum class WriteWay { Stream, Replace, InPlace };

} // namespace korvane
