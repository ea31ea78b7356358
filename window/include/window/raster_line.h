// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <cstdint>

#include "generation/view_geometry.h"

namespace korvane {

// Draws a one-pixel line from one point to another, both ends included, in
// the given color. The pixels are those nearest to the exact line at every
// step along the longer axis (halves away from the start). Only the steps
// that fall inside the picture are visited, so a line of any length costs at
// most the picture's width or height; the arithmetic is exact for every pair
// of 64-bit points. The picture must be 32 bits per pixel.
void DrawLine(QImage &picture, PixelPoint from, PixelPoint to, QRgb color);

} // namespace korvane
