// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <array>

#include "path/path.h"

namespace korvane {

// The color each pass is drawn in, in the views and in the icon: blue X-Y,
// red Y-Z, green X-Z.
inline const std::array<QColor, PlaneCount> PassColors{QColor(0, 0, 200), QColor(200, 0, 0),
                                                       QColor(0, 200, 0)};

} // namespace korvane
