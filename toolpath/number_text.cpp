/*
 * Writes extended values as decimal text, either with three fixed decimals or with up to 15
 * significant digits. Both forms expand the magnitude to 18 digits, round that expansion in
 * integer arithmetic and put the characters into the caller's buffer, returning the end without a
 * terminator. The fixed form passes magnitudes too large for it to the general one. The string
 * versions wrap these writers and look up the current separator on each call.
 */
#include "toolpath/number_text.h"

#include <cmath>
#include <cstdint>

#include "toolpath/decimal_expansion.h"
#include "toolpath/decimal_separator.h"

namespace korvane {
namespace {

// Magnitudes that round to this or more are written in the general form.
constexpr std::uint64_t FixedFormLimit = PowerOfTen(18);

// Writes the decimal digits of value, without leading zeros ("0" for zero).
char *AppendWhole(char *out, std::uint64_t value) {
  // Digits come out lowest first and are copied back in reverse; 20 places hold the largest 64-bit
  // value.
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0)
    *out++ = reversed[--count];
  return out;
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

ThreeDecimals RoundToThousandths(Extended magnitude) {
  const DecimalDigits expansion = ExpandTo18Digits(magnitude);
  const int decimals = 18 - expansion.Exponent;
  // An exponent above 18 means 10^18 or more; the limit returned as Whole sends AppendFixed to the
  // general form.
  if (decimals < 0)
    return {FixedFormLimit, 0};
  // With fewer than three decimals nothing is rounded, only padded: two decimals of 25 become 250
  // thousandths.
  if (decimals < 3) {
    const std::uint64_t point = PowerOfTen(decimals);
    const auto fraction = static_cast<int>(expansion.Digits % point * PowerOfTen(3 - decimals));
    return {expansion.Digits / point, fraction};
  }
  const std::uint64_t dropped = PowerOfTen(decimals - 3);
  std::uint64_t kept = expansion.Digits / dropped;
  // When dropped is 1 there is no remainder, yet 0 >= 1 / 2 holds in integers, so without the
  // first test such a value would be raised by a thousandth. For 2.0005, kept goes from 2000 to
  // 2001; for 1.9996 it becomes 2000 and carries into the whole part.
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
  std::uint64_t digits = expansion.Digits / 1000 + (expansion.Digits % 1000 >= 500 ? 1 : 0);
  int exponent = expansion.Exponent;
  // Rounding up fifteen nines gives a 16-digit number; it is brought back to 15 digits with the
  // exponent one higher.
  if (digits == PowerOfTen(15)) {
    digits = PowerOfTen(14);
    ++exponent;
  }
  int count = 15;
  // Ends because digits is not zero; AppendGeneral handles a zero value before coming here.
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
  // The exponent belongs to 0.d1d2..., while the text has one digit before the separator: 1.5e20
  // has exponent 21 and is written with power 20.
  const int power = number.Exponent - 1;
  if (power < 0)
    *out++ = '-';
  return AppendWhole(out, static_cast<std::uint64_t>(power < 0 ? -power : power));
}

// Digits 15 with exponent 4 give "1500", 125 with exponent 2 give "12,5", and 5 with exponent -1
// gives "0,05".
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

} // namespace

char *AppendFixed(char *out, Extended value, char separator) {
  const Extended magnitude = std::fabs(value);
  constexpr Extended BelowHalfThousandth = 4e-4L;
  constexpr Extended FixedLimit = 1e18L;
  // Nothing this small can round up to 0.001. The early return also keeps zero out of the
  // expansion and the power of ten in RoundToThousandths within its table: 4e-4 needs 10^18 there,
  // 1e-6 would need 10^20.
  if (magnitude < BelowHalfThousandth) {
    *out++ = '0';
    *out++ = separator;
    return AppendZeros(out, 3);
  }
  if (magnitude >= FixedLimit)
    return AppendGeneral(out, value, separator);
  const ThreeDecimals rounded = RoundToThousandths(magnitude);
  // Catches a magnitude just below 10^18 that the rounding lifted to it.
  if (rounded.Whole >= FixedFormLimit)
    return AppendGeneral(out, value, separator);
  // Tested on the rounded parts, so -0.00045 is written "0,000" without a minus.
  if (value < 0 && (rounded.Whole != 0 || rounded.Thousandths != 0))
    *out++ = '-';
  out = AppendWhole(out, rounded.Whole);
  *out++ = separator;
  *out++ = static_cast<char>('0' + rounded.Thousandths / 100);
  *out++ = static_cast<char>('0' + rounded.Thousandths / 10 % 10);
  *out++ = static_cast<char>('0' + rounded.Thousandths % 10);
  return out;
}

char *AppendGeneral(char *out, Extended value, char separator) {
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  if (value < 0)
    *out++ = '-';
  const SignificantDigits number = FifteenDigits(std::fabs(value));
  char digits[20];
  AppendWhole(digits, number.Digits);
  // 0.0001 has exponent -3 and stays positional, 0.00001 becomes "1E-5"; 10^15 has exponent 16 and
  // becomes "1E15".
  if (number.Exponent > 15 || number.Exponent < -3)
    return AppendScientific(out, digits, number, separator);
  return AppendPositional(out, digits, number, separator);
}

std::string FormatFixed(Extended value) {
  char text[NumberTextCapacity];
  return {text, AppendFixed(text, value, DecimalSeparator())};
}

std::string FormatGeneral(Extended value) {
  char text[NumberTextCapacity];
  return {text, AppendGeneral(text, value, DecimalSeparator())};
}

} // namespace korvane
