// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace korvane {

// The contrast ratio of two colors as the Web Content Accessibility
// Guidelines define it: from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// The least contrast a text needs against its background to be read.
inline constexpr double ReadableContrast = 4.5;

// The text color, or the fallback where the text color has too little
// contrast against the background.
QColor ReadableOn(const QColor &background, const QColor &text, const QColor &fallback);

} // namespace korvane
