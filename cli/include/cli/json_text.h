// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The bytes as a JSON string, quotes included. Valid UTF-8 passes unchanged
// but for the quote, the backslash and control characters, which are escaped;
// every byte that is not part of valid UTF-8 (a file name in another
// encoding) becomes the escape \udcXX, XX its value: the lone surrogate that
// Python's "surrogateescape" decoding gives for it, so
// os.fsencode(json.loads(text)) gives back the bytes.
std::string JsonString(std::string_view bytes);

// A failure told as JSON: {"error": "text"} and a line end.
std::string JsonError(std::string_view text);

} // namespace korvane
