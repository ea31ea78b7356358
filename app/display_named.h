// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Whether the environment names a display (DISPLAY, WAYLAND_DISPLAY) or a Qt
// platform.
bool DisplayNamed();

// What a machine without a usable display can do in the window's place.
inline constexpr const char *WithoutADisplay =
    "on a machine without one, write the program with: korvane generate (or open the "
    "window on a virtual display: xvfb-run korvane)";

} // namespace korvane
