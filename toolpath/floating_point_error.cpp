#include "toolpath/floating_point_error.h"

#include <cfenv>
#include <cmath>

namespace korvane {
namespace {

const char *FaultText(FloatingPointFault fault) {
  switch (fault) {
  case FloatingPointFault::DivisionByZero:
    return "Floating point division by zero";
  case FloatingPointFault::Overflow:
    return "Floating point overflow";
  case FloatingPointFault::InvalidOperation:
    return "Invalid floating point operation";
  }
  return "Invalid floating point operation";
}

} // namespace

FloatingPointError::FloatingPointError(FloatingPointFault fault)
    : std::runtime_error(FaultText(fault)), Kind(fault) {
  std::feclearexcept(FE_ALL_EXCEPT);
}

double StoreDouble(Extended value) {
  const double stored = static_cast<double>(value);
  if (std::isinf(stored) && !std::isinf(value))
    throw FloatingPointError(FloatingPointFault::Overflow);
  return stored;
}

Extended Divide(Extended dividend, Extended divisor) {
  if (divisor == 0)
    throw FloatingPointError(FloatingPointFault::DivisionByZero);
  return dividend / divisor;
}

std::int64_t RoundHalfEven(Extended value) {
  // 2^63 is exact in extended; every value below it converts without loss.
  constexpr Extended Limit = 9223372036854775808.0L;
  const Extended rounded = std::nearbyintl(value);
  if (!(rounded >= -Limit && rounded < Limit))
    throw FloatingPointError(FloatingPointFault::InvalidOperation);
  return static_cast<std::int64_t>(rounded);
}

} // namespace korvane
