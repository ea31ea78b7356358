// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace korvane {

// A fresh name for a replacement that must have a name while it is written
// or linked: ".korvane.<process>.<12 random hex digits>", as short for every
// target.
std::string ReplacementName();

// Removes from the directory the replacements that killed runs of this user
// left behind: names of that form whose process has ended, owned by this
// user, regular, and held by no lock of either kind. Another user's file is
// never touched; a directory that cannot be read is left as it is.
void RemoveLeftBehind(int directory);

} // namespace korvane
