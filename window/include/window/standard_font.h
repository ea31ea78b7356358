// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace korvane {

// The character height of the window's standard font, in pixels.
inline constexpr int StandardCharacterHeight = 11;

// The window's face, "MS Sans Serif", at a character height in pixels. Where
// that face is missing, the metric-compatible Liberation Sans (else Arial,
// else DejaVu Sans) stands in, so the captions fit their places.
QFont StandardFace(int characterHeight, bool bold);

} // namespace korvane
