// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace korvane {

enum class StandardStream { Output, Error };

// Where Korvane's own texts (answers, summaries, messages: UTF-8, their
// lines ending in "\n") meet standard output and standard error; a program
// written to standard output goes there as its own bytes, past this. Writes
// the whole text and makes sure it arrived; when it did not, errno says why.
bool WriteStandardText(StandardStream stream, std::string_view text);

} // namespace korvane
