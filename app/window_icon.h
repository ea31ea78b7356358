// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Gives the application Korvane's icon and names its desktop entry.
void SetWindowIcon();

} // namespace korvane
