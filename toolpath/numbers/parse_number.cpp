// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/parse_number.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "runtime/classic_locale.h"
#include "runtime/decimal_separator.h"
#include "runtime/extended.h"
#include "runtime/floating_point_error.h"

namespace korvane {
namespace {

// Bounds the exponent's value, not its digit count: ReadExponent stops once the value reaches 500,
// so it returns at most 4999 in magnitude.
constexpr int ExponentDigitLimit = 500;
constexpr int ExactPowersOfTen = 27; // 10^27 = 2^27 * 5^27 is exact in extended
// The largest 19-digit number, 10^19 - 1, is below 2^64, so it fits both std::uint64_t and
// extended's 64-bit significand.
constexpr std::size_t ExactDigits = 19;

// The text split into its parts: value = (-1)^Negative * Digits * 10^Exponent.
struct DecimalText {
  bool Negative = false;
  std::string Digits;
  long long Exponent = 0;
};

class Scanner {
public:
  explicit Scanner(std::string_view text) : Text(text) {}

  bool AtEnd() const { return Position == Text.size(); }
  // The null character returned at the end is no digit, so IsDigit needs no end check of its own.
  char Peek() const { return AtEnd() ? '\0' : Text[Position]; }
  bool IsDigit() const { return Peek() >= '0' && Peek() <= '9'; }
  bool Take(char c) {
    if (AtEnd() || Text[Position] != c)
      return false;
    ++Position;
    return true;
  }
  // Reads without a bounds check: call it only after IsDigit has returned true.
  int TakeDigit() { return Text[Position++] - '0'; }
  void SkipSpaces() {
    while (Take(' ')) {
    }
  }

private:
  std::string_view Text;
  std::size_t Position = 0;
};

bool TakeSign(Scanner &scanner) {
  if (scanner.Take('-'))
    return true;
  scanner.Take('+');
  return false;
}

long long ReadExponent(Scanner &scanner) {
  const bool negative = TakeSign(scanner);
  long long exponent = 0;
  // In "1e5000" reading stops at 500; the last 0 stays unread and makes Split refuse the text.
  while (scanner.IsDigit() && exponent < ExponentDigitLimit)
    exponent = exponent * 10 + scanner.TakeDigit();
  return negative ? -exponent : exponent;
}

// Splits the text by the grammar; returns false when it does not match.
bool Split(std::string_view text, char separator, DecimalText &number) {
  Scanner scanner(text);
  scanner.SkipSpaces();
  number.Negative = TakeSign(scanner);
  bool mantissaSeen = false;
  while (scanner.IsDigit()) {
    number.Digits.push_back(scanner.Peek());
    scanner.TakeDigit();
    mantissaSeen = true;
  }
  // The separator counts as a mantissa by itself, so "," reads as zero and "5," as 5.
  if (scanner.Take(separator)) {
    mantissaSeen = true;
    while (scanner.IsDigit()) {
      number.Digits.push_back(scanner.Peek());
      scanner.TakeDigit();
      --number.Exponent;
    }
  }
  if (!mantissaSeen)
    return false;
  if (scanner.Take('E') || scanner.Take('e'))
    number.Exponent += ReadExponent(scanner);
  scanner.SkipSpaces();
  return scanner.AtEnd();
}

// Drops leading zeros and moves trailing zeros into the exponent.
void Normalise(DecimalText &number) {
  // "0012,500" arrives as "0012500" with Exponent -3 and leaves as "125" with Exponent -1. Fewer
  // digits let more texts take the exact path in ExtendedValue.
  const std::size_t first = number.Digits.find_first_not_of('0');
  if (first == std::string::npos) {
    // An all-zero mantissa leaves no digits, which ExtendedValue reads as 0 whatever the exponent.
    number.Digits.clear();
    return;
  }
  const std::size_t last = number.Digits.find_last_not_of('0');
  number.Exponent += static_cast<long long>(number.Digits.size() - 1 - last);
  number.Digits = number.Digits.substr(first, last - first + 1);
}

// Expects 0 to ExactPowersOfTen: up to there each intermediate power is exact, so the loop adds no
// rounding.
Extended ExactPowerOfTen(long long exponent) {
  Extended power = 1;
  for (long long i = 0; i < exponent; ++i)
    power *= 10;
  return power;
}

// The value of at most 19 decimal digits.
std::uint64_t WholeNumber(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char digit : digits)
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  return value;
}

// Digits * 10^Exponent rounded once to extended; infinite beyond its range.
Extended ExtendedValue(const DecimalText &number) {
  if (number.Digits.empty())
    return 0;
  // Both operands are exact here, so the one multiplication or division is the only rounding:
  // "125" with Exponent -1 gives 125 / 10.
  if (number.Digits.size() <= ExactDigits && std::llabs(number.Exponent) <= ExactPowersOfTen) {
    const auto digits = static_cast<Extended>(WholeNumber(number.Digits));
    return number.Exponent >= 0 ? digits * ExactPowerOfTen(number.Exponent)
                                : digits / ExactPowerOfTen(-number.Exponent);
  }
  // The text has no decimal separator, as in "125e-40", so the separator in force plays no part.
  const std::string scientific = number.Digits + "e" + std::to_string(number.Exponent);
  return ReadInClassicLocale(scientific.c_str());
}

} // namespace

ConversionError::ConversionError(std::string_view text)
    : UserError(ErrorKind::NotANumber,
                "'" + std::string(text) + "' is not a valid floating point value") {}

double ParseNumber(std::string_view text, char separator) {
  DecimalText number;
  if (!Split(text, separator, number))
    throw ConversionError(text);
  Normalise(number);
  const Extended magnitude = ExtendedValue(number);
  if (std::isinf(magnitude))
    throw ConversionError(text);
  // The sign goes on last, so "-0" passes on a negative zero.
  return StoreDouble(number.Negative ? -magnitude : magnitude);
}

double ParseNumber(std::string_view text) { return ParseNumber(text, DecimalSeparator()); }

} // namespace korvane
