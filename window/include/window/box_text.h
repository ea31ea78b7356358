// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvane {

// A text longer than this is shown in a message box with its middle left
// out, so that even the longest field text gives a box that fits.
inline constexpr qsizetype LongestShownText = 2000;

// A message box's text as it is shown: at most `longest` characters, the
// middle left out of a longer one, and a line-break opportunity (an
// invisible zero-width space) in every run of characters without a blank
// after every so many.
QString ShownBoxText(const QString &text, qsizetype longest = LongestShownText);

} // namespace korvane
