// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <windows.h>

namespace korvane {

enum class StandardStream { Output, Error };

// Where Korvane's own texts (answers, summaries, messages: UTF-8, their
// lines ending in "\n") meet standard output and standard error; a program
// written to standard output goes there as its own bytes, past this. Writes
// the whole text and makes sure it arrived; when it did not, errno says why.
// Every line ends in "\r\n", on both streams. A console gets the text as
// characters (WriteConsoleW), so that it shows them in whatever code page
// it has; a pipe or a file gets it as UTF-8 bytes.
bool WriteStandardText(StandardStream stream, std::string_view text);

// The text as it goes to a pipe or a file: UTF-8, every "\n" that ends a
// line there as "\r\n".
std::string WithWindowsLineEnds(std::string_view text);

// A text the system keeps as UTF-16, as Korvane keeps it: UTF-8; and back.
// What is no character of its encoding becomes U+FFFD.
std::string Utf8(std::wstring_view text);
std::wstring Utf16(std::string_view text);

// Writes the text to the handle as WriteStandardText writes it to a
// standard one.
bool WriteText(HANDLE handle, std::string_view text);

} // namespace korvane
