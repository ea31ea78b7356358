// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/floating_point_error.h"

#include <cfenv>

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
    : UserError(ErrorKind::FloatingPoint, FaultText(fault)), Which(fault) {
  std::feclearexcept(FE_ALL_EXCEPT);
}

void ThrowFloatingPointError(FloatingPointFault fault) { throw FloatingPointError(fault); }

Extended Divide(Extended dividend, Extended divisor) {
  if (divisor == 0)
    ThrowFloatingPointError(FloatingPointFault::DivisionByZero);
  return dividend / divisor;
}

} // namespace korvane
