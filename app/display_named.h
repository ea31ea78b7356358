// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Whether the environment names a display (DISPLAY, WAYLAND_DISPLAY) or a Qt
// platform.
bool DisplayNamed();

} // namespace korvane
