// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/display_named.h"

#include <cstdlib>

namespace korvane {

bool DisplayNamed() {
  const auto set = [](const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace korvane
