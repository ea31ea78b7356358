// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/raster_line.h"

#include <algorithm>

namespace korvane {
namespace {

using Wide = __int128;
using WideMagnitude = unsigned __int128;

Wide Magnitude(Wide value) { return value < 0 ? -value : value; }

// step * minorDelta / count rounded to nearest, halves away from zero, with
// 0 <= step <= count and |minorDelta| <= count < 2^64, so the product of the
// magnitudes stays below 2^128. Narrow operands, the common case, avoid
// 128-bit division.
Wide MinorOffset(Wide step, Wide minorDelta, Wide count) {
  constexpr Wide Narrow = Wide{1} << 31;
  const Wide magnitude = Magnitude(minorDelta);
  Wide quotient;
  if (count < Narrow) {
    const auto narrowCount = static_cast<std::int64_t>(count);
    quotient =
        (static_cast<std::int64_t>(step) * static_cast<std::int64_t>(magnitude) + narrowCount / 2) /
        narrowCount;
  } else {
    const WideMagnitude wideCount = static_cast<WideMagnitude>(count);
    quotient = static_cast<Wide>(
        (static_cast<WideMagnitude>(step) * static_cast<WideMagnitude>(magnitude) + wideCount / 2) /
        wideCount);
  }
  return minorDelta < 0 ? -quotient : quotient;
}

// The steps i in 0 ... count at which start + i * direction lies in 0 ... size-1.
struct StepRange {
  Wide First;
  Wide Last;
};

StepRange StepsInside(Wide start, int direction, Wide count, int size) {
  if (direction > 0)
    return {std::max<Wide>(0, -start), std::min<Wide>(count, size - 1 - start)};
  return {std::max<Wide>(0, start - (size - 1)), std::min<Wide>(count, start)};
}

} // namespace

void DrawLine(QImage &picture, PixelPoint from, PixelPoint to, QRgb color) {
  const Wide dx = Wide{to.X} - from.X;
  const Wide dy = Wide{to.Y} - from.Y;
  const bool alongX = Magnitude(dx) >= Magnitude(dy);
  const Wide majorDelta = alongX ? dx : dy;
  const Wide minorDelta = alongX ? dy : dx;
  const Wide majorStart = alongX ? from.X : from.Y;
  const Wide minorStart = alongX ? from.Y : from.X;
  const int majorSize = alongX ? picture.width() : picture.height();
  const int minorSize = alongX ? picture.height() : picture.width();
  const int direction = majorDelta < 0 ? -1 : 1;
  const Wide count = Magnitude(majorDelta);
  const StepRange steps = StepsInside(majorStart, direction, count, majorSize);
  for (Wide i = steps.First; i <= steps.Last; ++i) {
    const Wide minor = minorStart + (count == 0 ? 0 : MinorOffset(i, minorDelta, count));
    if (minor < 0 || minor >= minorSize)
      continue;
    const Wide major = majorStart + i * direction;
    const int x = static_cast<int>(alongX ? major : minor);
    const int y = static_cast<int>(alongX ? minor : major);
    reinterpret_cast<QRgb *>(picture.scanLine(y))[x] = color;
  }
}

} // namespace korvane
