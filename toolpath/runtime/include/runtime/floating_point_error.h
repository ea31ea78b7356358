// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "runtime/extended.h"
#include "runtime/user_error.h"

namespace korvane {

enum class FloatingPointFault { DivisionByZero, Overflow, InvalidOperation };

// A floating-point division by zero, overflow or invalid operation. Underflow
// and inexact results are never errors. The floating-point state is reset
// when the error is made, before anybody reports it.
class FloatingPointError : public UserError {
public:
  explicit FloatingPointError(FloatingPointFault fault);
  FloatingPointFault Fault() const { return Which; }

private:
  FloatingPointFault Which;
};

[[noreturn]] void ThrowFloatingPointError(FloatingPointFault fault);

// Returns the value rounded to the nearest double; a value beyond the double
// range is an overflow error. Values too small for a double become zero or
// subnormal without an error.
inline double StoreDouble(Extended value) {
  const double stored = static_cast<double>(value);
  if (__builtin_isinf(stored) && !__builtin_isinf(value)) [[unlikely]]
    ThrowFloatingPointError(FloatingPointFault::Overflow);
  return stored;
}

// Returns dividend / divisor in extended precision; a zero divisor is a
// division-by-zero error.
Extended Divide(Extended dividend, Extended divisor);

// Rounds to the nearest integer, halves to even. A result outside the 64-bit
// signed range (or a NaN) is an invalid-operation error. x87 FRNDINT and
// FISTP round in the current mode, to nearest with halves to even, without
// saving and restoring the floating-point environment as nearbyintl does.
inline std::int64_t RoundHalfEven(Extended value) {
  // 2^63 is exact in extended; every value below it converts without loss.
  constexpr Extended Limit = 9223372036854775808.0L;
  Extended rounded;
  __asm__("frndint" : "=t"(rounded) : "0"(value));
  if (!(rounded >= -Limit && rounded < Limit)) [[unlikely]]
    ThrowFloatingPointError(FloatingPointFault::InvalidOperation);
  std::int64_t whole;
  __asm__("fistpll %0" : "=m"(whole) : "t"(rounded) : "st");
  return whole;
}

} // namespace korvane
