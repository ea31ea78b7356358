// SPDX-License-Identifier: GPL-3.0-or-later
#include "path/parameters.h"

#include <algorithm>

#include "runtime/decimal_separator.h"

namespace korvane {

std::string DefaultTextOf(const ParameterField &field) {
  std::string text = field.DefaultText;
  // The defaults are spelled with a comma, so only "0,5" can change; "30" passes through as it is.
  std::replace(text.begin(), text.end(), ',', DecimalSeparator());
  return text;
}

} // namespace korvane
