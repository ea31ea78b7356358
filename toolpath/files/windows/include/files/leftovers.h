// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace korvane {

// A fresh name for a replacement while it is written:
// ".korvane.<process>.<12 random hex digits>", as short for every target.
std::wstring ReplacementName();

// Removes from the directory (a path that ends in a separator) the
// replacements that killed runs left behind: names of that form whose
// process has ended, regular files, owned by this user (or by the owner
// this process gives the files it makes), and open in no program (removed
// while held shut to every other program). Another user's file is never
// touched, nor one whose owner cannot be told; a directory that cannot be
// read is left as it is.
void RemoveLeftBehind(const std::wstring &directory);

} // namespace korvane
