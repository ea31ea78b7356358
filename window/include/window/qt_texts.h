// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Makes the texts Qt itself supplies (the fields' context menu, standard
// dialog buttons) Hungarian, like the rest of the window, whatever the
// locale, from Qt's own Hungarian translation. Where that is not installed,
// Qt's texts stay as they are. Returns whether it was loaded.
bool UseHungarianQtTexts();

} // namespace korvane
