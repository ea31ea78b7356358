// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/number_reference.h"
#include "runtime/floating_point_error.h"
#include "numbers/number_text.h"
#include "numbers/parse_number.h"

// Every text either parses or fails with the conversion or the overflow
// error; every parsed value writes exactly as the slow reference writes it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  const char separator = (data[0] & 1) != 0 ? ',' : '.';
  const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
  double value;
  try {
    value = korvane::ParseNumber(text, separator);
  } catch (const korvane::ConversionError &) {
    return 0;
  } catch (const korvane::FloatingPointError &error) {
    if (error.Fault() != korvane::FloatingPointFault::Overflow)
      std::abort();
    return 0;
  }
  if (!std::isfinite(value))
    std::abort();
  char written[korvane::NumberTextCapacity];
  if (std::string(written, korvane::AppendFixed(written, value, separator)) !=
          korvane::reference::Fixed(value, separator) ||
      std::string(written, korvane::AppendGeneral(written, value, separator)) !=
          korvane::reference::General(value, separator))
    std::abort();
  return 0;
}
