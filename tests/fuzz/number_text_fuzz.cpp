// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/number_reference.h"
#include "numbers/number_text.h"

namespace {

void CheckAgainstReference(long double value) {
  char written[korvane::NumberTextCapacity];
  if (std::string(written, korvane::AppendFixed(written, value, ',')) !=
          korvane::reference::Fixed(value, ',') ||
      std::string(written, korvane::AppendGeneral(written, value, ',')) !=
          korvane::reference::General(value, ','))
    std::abort();
}

// A double writes as the extended value it converts to.
void CheckDoubleAgainstReference(double value) {
  char written[korvane::NumberTextCapacity];
  if (std::string(written, korvane::AppendFixed(written, value, ',')) !=
      korvane::reference::Fixed(value, ','))
    std::abort();
  CheckAgainstReference(value);
}

} // namespace

// The input's bytes as a long double (and its first eight as a double): every
// finite value writes exactly as the slow reference writes it, through either
// type.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size >= sizeof(double)) {
    double value;
    std::memcpy(&value, data, sizeof value);
    if (std::isfinite(value))
      CheckDoubleAgainstReference(value);
  }
  if (size >= 10) {
    long double raw = 0;
    std::memcpy(&raw, data, 10);
    // Arithmetic turns the encodings the x87 refuses into NaN and normalises
    // the rest.
    volatile long double one = 1;
    const long double value = raw * one;
    if (std::isfinite(value))
      CheckAgainstReference(value);
  }
  return 0;
}
