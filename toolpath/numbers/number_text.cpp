// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/number_text.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "numbers/binary_parts.h"
#include "numbers/decimal_expansion.h"
#include "numbers/quick_thousandths.h"
#include "runtime/decimal_separator.h"

namespace korvane {
namespace {

// Magnitudes that round to this or more are written in the general form.
constexpr std::uint64_t FixedFormLimit = PowerOfTen(18);

// "00", "01", ... "99".
constexpr std::array<char, 200> DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The general form's significant digits.
constexpr int GeneralDigits = 15;

// For a bit length b in [1, 64], b * 1233 / 4096 (1233 / 4096 lies just below
// log10(2)) rounded down is the digit count of 2^(b-1) or one less, and a
// value below 2^b has at most one digit more than that: a value of b bits has
// (b * 1233 >> 12) or (b * 1233 >> 12) + 1 digits.
constexpr int LowerDigitCount(int bits) { return bits * 1233 >> 12; }

constexpr bool LowerDigitCountHoldsForEveryBitLength() {
  for (int bits = 1; bits <= 64; ++bits) {
    const int lower = LowerDigitCount(bits);
    const std::uint64_t smallest = std::uint64_t{1} << (bits - 1);
    const std::uint64_t largest = smallest - 1 + smallest;
    if (lower > 0 && smallest < PowerOfTen(lower - 1))
      return false;
    if (lower + 1 <= 19 && largest >= PowerOfTen(lower + 1))
      return false;
  }
  return true;
}
static_assert(LowerDigitCountHoldsForEveryBitLength());

// The number of decimal digits, 1 for zero.
int DigitCount(std::uint64_t value) {
  const std::uint64_t nonzero = value | 1;
  const int bits = 64 - __builtin_clzll(nonzero);
  const int lower = LowerDigitCount(bits);
  return lower + (nonzero >= PowerOfTen(lower) ? 1 : 0);
}

// Writes the decimal digits of value, without leading zeros ("0" for zero),
// two at a time from the right, and returns the end of the digits. A single
// leading digit goes out as a pair with the digit after it, so that no branch
// depends on the digit count; with no digit after it, the pair's second byte
// lands just past the returned end. Needs room for the digits and
// NumberTextSlack bytes more.
char *AppendWholeWithSlack(char *out, std::uint64_t value) {
  char *const end = out + DigitCount(value);
  char *digits = end;
  char following = '0';
  while (value >= 100) {
    digits -= 2;
    const char *pair = &DigitPairs[value % 100 * 2];
    std::memcpy(digits, pair, 2);
    following = pair[0];
    value /= 100;
  }
  const bool single = value < 10;
  const char *pair = &DigitPairs[value * 2];
  const char leading[2] = {single ? pair[1] : pair[0], single ? following : pair[1]};
  std::memcpy(digits - 2 + (single ? 1 : 0), leading, 2);
  return end;
}

char *AppendZeros(char *out, int count) {
  for (int i = 0; i < count; ++i)
    *out++ = '0';
  return out;
}

// The magnitude split at the point and rounded to three decimals, halves
// away from zero on the 18-digit expansion.
struct ThreeDecimals {
  std::uint64_t Whole;
  int Thousandths;
};

ThreeDecimals ExpandAndRound(Extended magnitude) {
  const DecimalDigits expansion = ExpandTo18Digits(magnitude);
  const int decimals = 18 - expansion.Exponent;
  if (decimals < 0)
    return {FixedFormLimit, 0};
  if (decimals < 3) {
    const std::uint64_t point = PowerOfTen(decimals);
    const auto fraction = static_cast<int>(expansion.Digits % point * PowerOfTen(3 - decimals));
    return {expansion.Digits / point, fraction};
  }
  const std::uint64_t dropped = PowerOfTen(decimals - 3);
  std::uint64_t kept = expansion.Digits / dropped;
  if (dropped > 1 && expansion.Digits % dropped >= dropped / 2)
    ++kept;
  return {kept / 1000, static_cast<int>(kept % 1000)};
}

// The magnitude rounded to 15 significant digits with trailing zeros dropped.
struct SignificantDigits {
  std::uint64_t Digits;
  int Count;
  int Exponent;
};

SignificantDigits FifteenDigits(Extended magnitude) {
  const DecimalDigits expansion = ExpandTo18Digits(magnitude);
  static_assert(GeneralDigits + 3 == 18);
  std::uint64_t digits = expansion.Digits / 1000 + (expansion.Digits % 1000 >= 500 ? 1 : 0);
  int exponent = expansion.Exponent;
  if (digits == PowerOfTen(GeneralDigits)) {
    digits = PowerOfTen(GeneralDigits - 1);
    ++exponent;
  }
  int count = GeneralDigits;
  while (digits % 10 == 0) {
    digits /= 10;
    --count;
  }
  return {digits, count, exponent};
}

char *AppendDigits(char *out, const char *first, const char *last) {
  while (first < last)
    *out++ = *first++;
  return out;
}

char *AppendScientific(char *out, const char *digits, SignificantDigits number, char separator) {
  *out++ = digits[0];
  if (number.Count > 1) {
    *out++ = separator;
    out = AppendDigits(out, digits + 1, digits + number.Count);
  }
  *out++ = 'E';
  const int power = number.Exponent - 1;
  if (power < 0)
    *out++ = '-';
  return AppendWholeWithSlack(out, static_cast<std::uint64_t>(power < 0 ? -power : power));
}

char *AppendPositional(char *out, const char *digits, SignificantDigits number, char separator) {
  if (number.Exponent > 0) {
    const int whole = number.Exponent < number.Count ? number.Exponent : number.Count;
    out = AppendDigits(out, digits, digits + whole);
    out = AppendZeros(out, number.Exponent - whole);
    if (number.Count > number.Exponent) {
      *out++ = separator;
      out = AppendDigits(out, digits + whole, digits + number.Count);
    }
    return out;
  }
  *out++ = '0';
  *out++ = separator;
  out = AppendZeros(out, -number.Exponent);
  return AppendDigits(out, digits, digits + number.Count);
}

char *AppendGeneralForm(char *out, Extended value, char separator) {
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  if (value < 0)
    *out++ = '-';
  const SignificantDigits number = FifteenDigits(std::fabs(value));
  char digits[GeneralDigits + NumberTextSlack];
  AppendWholeWithSlack(digits, number.Digits);
  if (number.Exponent > GeneralDigits || number.Exponent < -3)
    return AppendScientific(out, digits, number, separator);
  return AppendPositional(out, digits, number, separator);
}

// Whole parts below a thousand, the common case, by table: the digits
// without leading zeros from the left, the count in the last byte.
constexpr std::size_t ShortWholeLimit = 1000;
constexpr std::array<std::array<char, 4>, ShortWholeLimit> ShortWholes = [] {
  std::array<std::array<char, 4>, ShortWholeLimit> table{};
  for (std::size_t value = 0; value < ShortWholeLimit; ++value) {
    const int count = value >= 100 ? 3 : value >= 10 ? 2 : 1;
    for (int place = 0, power = count == 3 ? 100 : count == 2 ? 10 : 1; place < count;
         ++place, power /= 10)
      table[value][place] = static_cast<char>('0' + value / power % 10);
    table[value][3] = static_cast<char>(count);
  }
  return table;
}();

// Writes the whole part; a short one as four bytes, of which those past its
// digits are written over by what follows.
char *AppendWholePart(char *out, std::uint64_t whole) {
  if (whole >= ShortWholeLimit)
    return AppendWholeWithSlack(out, whole);
  const std::array<char, 4> &digits = ShortWholes[whole];
  std::memcpy(out, digits.data(), 4);
  return out + digits[3];
}

// Writes "-whole,ddd", the minus only for a negative value that does not
// round to zero.
char *AppendThreeDecimals(char *out, bool negative, ThreeDecimals rounded, char separator) {
  *out = '-';
  out += negative && (rounded.Whole != 0 || rounded.Thousandths != 0) ? 1 : 0;
  out = AppendWholePart(out, rounded.Whole);
  out[0] = separator;
  out[1] = static_cast<char>('0' + rounded.Thousandths / 100);
  std::memcpy(out + 2, &DigitPairs[rounded.Thousandths % 100 * 2], 2);
  return out + 4;
}

// The fixed form of a double or an extended value; a double is written as
// the extended value it converts to exactly.
template <typename Number> char *AppendFixedForm(char *out, Number value, char separator) {
  if (const std::optional<std::uint64_t> thousandths = QuickThousandths(SplitBinary(value))) {
    const ThreeDecimals rounded{*thousandths / 1000, static_cast<int>(*thousandths % 1000)};
    return AppendThreeDecimals(out, value < 0, rounded, separator);
  }
  const Number magnitude = value < 0 ? -value : value;
  constexpr auto BelowHalfThousandth = static_cast<Number>(4e-4L);
  constexpr auto FixedLimit = static_cast<Number>(FixedFormLimit);
  if (magnitude < BelowHalfThousandth)
    return AppendThreeDecimals(out, false, {0, 0}, separator);
  if (magnitude >= FixedLimit)
    return AppendGeneral(out, value, separator);
  const ThreeDecimals rounded = ExpandAndRound(magnitude);
  if (rounded.Whole >= FixedFormLimit)
    return AppendGeneral(out, value, separator);
  return AppendThreeDecimals(out, value < 0, rounded, separator);
}

} // namespace

char *AppendFixed(char *out, Extended value, char separator) {
  char *const end = AppendFixedForm(out, value, separator);
  assert(end - out <= static_cast<std::ptrdiff_t>(LongestNumberText));
  return end;
}

char *AppendFixed(char *out, double value, char separator) {
  char *const end = AppendFixedForm(out, value, separator);
  assert(end - out <= static_cast<std::ptrdiff_t>(LongestNumberText));
  return end;
}

char *AppendGeneral(char *out, Extended value, char separator) {
  char *const end = AppendGeneralForm(out, value, separator);
  assert(end - out <= static_cast<std::ptrdiff_t>(LongestGeneralText));
  return end;
}

std::string FormatGeneral(Extended value) {
  char text[NumberTextCapacity];
  return {text, AppendGeneral(text, value, DecimalSeparator())};
}

} // namespace korvane
