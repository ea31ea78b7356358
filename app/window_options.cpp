// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_options.h"

#include <algorithm>
#include <cstring>

#include "runtime/decimal_separator.h"

namespace korvane {

void TakeWindowOptions(int &argc, char *argv[]) {
  char **end = std::remove_if(argv + 1, argv + argc, [](const char *argument) {
    return std::strcmp(argument, DecimalPointOption) == 0;
  });
  if (end != argv + argc)
    KeepDecimalPoint();
  *end = nullptr;
  argc = static_cast<int>(end - argv);
}

} // namespace korvane
