#pragma once

#include <QImage>
#include <QPoint>

namespace korvane {

// Draws a one-pixel line from one point to another, both ends included, in
// the given colour. The pixels are those nearest to the exact line at every
// step along the longer axis (halves away from the start). Only the steps
// that fall inside the picture are visited, so a line of any length costs at
// most the picture's width or height. The picture must be 32 bits per pixel.
void DrawLine(QImage &picture, QPoint from, QPoint to, QRgb colour);

} // namespace korvane
