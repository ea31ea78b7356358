// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/contrast.h"

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor &color) {
  return 0.2126 * Linear(color.redF()) + 0.7152 * Linear(color.greenF()) +
         0.0722 * Linear(color.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b) {
  const double first = RelativeLuminance(a);
  const double second = RelativeLuminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor ReadableOn(const QColor &background, const QColor &text, const QColor &fallback) {
  return ContrastRatio(background, text) >= ReadableContrast ? text : fallback;
}

} // namespace korvane
