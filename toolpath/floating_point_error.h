#pragma once

#include <cstdint>
#include <stdexcept>

#include "toolpath/extended.h"

namespace korvane {

enum class FloatingPointFault { DivisionByZero, Overflow, InvalidOperation };

// A floating-point division by zero, overflow or invalid operation. Underflow
// and inexact results are never errors. The floating-point state is reset
// when the error is made, before anybody reports it.
class FloatingPointError : public std::runtime_error {
public:
  explicit FloatingPointError(FloatingPointFault fault);
  FloatingPointFault Fault() const { return Kind; }

private:
  FloatingPointFault Kind;
};

// Returns the value rounded to the nearest double; a value beyond the double
// range is an overflow error. Values too small for a double become zero or
// subnormal without an error.
double StoreDouble(Extended value);

// Returns dividend / divisor in extended precision; a zero divisor is a
// division-by-zero error.
Extended Divide(Extended dividend, Extended divisor);

// Rounds to the nearest integer, halves to even. A result outside the 64-bit
// signed range (or a NaN) is an invalid-operation error.
std::int64_t RoundHalfEven(Extended value);

} // namespace korvane
