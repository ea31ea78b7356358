#include "window/raster_line.h"

#include <algorithm>
#include <cstdint>

namespace korvane {
namespace {

using Wide = __int128;

// numerator / denominator rounded to nearest, halves away from zero;
// denominator > 0. Narrow operands, the common case, avoid 128-bit division.
template <typename Integer> std::int64_t RoundedQuotient(Integer numerator, Integer denominator) {
  const Integer half = denominator / 2;
  const Integer magnitude = numerator < 0 ? -numerator : numerator;
  const auto quotient = static_cast<std::int64_t>((magnitude + half) / denominator);
  return numerator < 0 ? -quotient : quotient;
}

std::int64_t MinorOffset(std::int64_t step, std::int64_t minorDelta, std::int64_t count) {
  constexpr std::int64_t Narrow = std::int64_t{1} << 31;
  if (count < Narrow && minorDelta > -Narrow && minorDelta < Narrow)
    return RoundedQuotient<std::int64_t>(step * minorDelta, count);
  return RoundedQuotient<Wide>(Wide{step} * minorDelta, count);
}

// The steps i in 0 ... count at which start + i * direction lies in 0 ... size-1.
struct StepRange {
  std::int64_t First;
  std::int64_t Last;
};

StepRange StepsInside(std::int64_t start, int direction, std::int64_t count, int size) {
  if (direction > 0)
    return {std::max<std::int64_t>(0, -start), std::min<std::int64_t>(count, size - 1 - start)};
  return {std::max<std::int64_t>(0, start - (size - 1)), std::min<std::int64_t>(count, start)};
}

} // namespace

void DrawLine(QImage &picture, QPoint from, QPoint to, QRgb colour) {
  const std::int64_t dx = std::int64_t{to.x()} - from.x();
  const std::int64_t dy = std::int64_t{to.y()} - from.y();
  const bool alongX = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const std::int64_t majorDelta = alongX ? dx : dy;
  const std::int64_t minorDelta = alongX ? dy : dx;
  const std::int64_t majorStart = alongX ? from.x() : from.y();
  const std::int64_t minorStart = alongX ? from.y() : from.x();
  const int majorSize = alongX ? picture.width() : picture.height();
  const int minorSize = alongX ? picture.height() : picture.width();
  const int direction = majorDelta < 0 ? -1 : 1;
  const std::int64_t count = majorDelta < 0 ? -majorDelta : majorDelta;
  const StepRange steps = StepsInside(majorStart, direction, count, majorSize);
  for (std::int64_t i = steps.First; i <= steps.Last; ++i) {
    const std::int64_t minor = minorStart + (count == 0 ? 0 : MinorOffset(i, minorDelta, count));
    if (minor < 0 || minor >= minorSize)
      continue;
    const std::int64_t major = majorStart + i * direction;
    const int x = static_cast<int>(alongX ? major : minor);
    const int y = static_cast<int>(alongX ? minor : major);
    reinterpret_cast<QRgb *>(picture.scanLine(y))[x] = colour;
  }
}

} // namespace korvane
