// SPDX-License-Identifier: GPL-3.0-or-later
#include "path/path.h"

namespace korvane {

const char *PlaneLabel(Plane plane) {
  switch (plane) {
  case PlaneXY:
    return "X-Y";
  case PlaneYZ:
    return "Y-Z";
  // Shares the final return, which also serves a value outside the three planes.
  case PlaneXZ:
    break;
  }
  return "X-Z";
}

} // namespace korvane
