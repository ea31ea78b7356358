// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/angle_reduction.h"

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "runtime/two_over_pi.h"

namespace korvane {
namespace {

using Word = std::uint64_t;
using Wide = unsigned __int128;

// A 256-bit number, the most significant word first.
using Wide256 = std::array<Word, 4>;

constexpr int WordBits = 64;
constexpr int WideBits = 2 * WordBits;
constexpr int MantissaBits = std::numeric_limits<Extended>::digits;
static_assert(MantissaBits == WordBits);

// |x| = m * 2^Shift with a 64-bit m; the largest long double has this shift.
constexpr int LargestShift = std::numeric_limits<Extended>::max_exponent - MantissaBits;

// An extended value as stored: the 64-bit significand with its leading one,
// then the sign and the exponent, biased, then padding. Taking values apart
// and scaling them here keeps the C library out of the reduction.
struct ExtendedBits {
  Word Significand;
  std::uint16_t SignAndExponent;
  unsigned char Padding[sizeof(Extended) - sizeof(Word) - sizeof(std::uint16_t)];
};
static_assert(sizeof(ExtendedBits) == sizeof(Extended));
constexpr int ExponentBias = std::numeric_limits<Extended>::max_exponent - 1;
constexpr unsigned ExponentMask = 0x7fff;

// x * 2/pi mod 4 in units of 2^-FractionBits: two bits of quarter turns above
// the fraction.
constexpr int FractionBits = 4 * WordBits - 2;

// The bit of weight 2^-k of 2/pi lies k + 63 bits from the top of the table.
constexpr int TableIndexOfWeight(int negatedExponent) { return negatedExponent + WordBits - 1; }

static_assert(std::size(TwoOverPiWords) >
                  TableIndexOfWeight(LargestShift - 1) / WordBits + std::tuple_size_v<Wide256>,
              "the table of 2/pi must reach the window of the largest long double");

// The window leaves x * 2/pi mod 4 below 2^(64 - FractionBits) from the true
// value, and that is never nearer than 2^NearestQuarterTurnExponent to a whole
// number: relative to the remainder, the error stays below 2^-113, and the
// 128-bit products add less than 2^-125.
static_assert(FractionBits - MantissaBits + NearestQuarterTurnExponent >= 113,
              "the window of 2/pi must keep 113 good bits of every remainder");

// The remainder's magnitude, Magnitude * 2^-FractionBits quarter turns, in
// the direction Negative gives from Quadrant.
struct QuarterTurns {
  unsigned Quadrant;
  bool Negative;
  Wide256 Magnitude;
};

// Leading holds the 128 bits from the leading one on: the value is
// Leading * 2^(128 - LeadingZeros) and some bits below.
struct Normalized {
  Wide Leading;
  int LeadingZeros;
};

// The 256 bits of 2^shift * 2/pi from weight 2^1 down to 2^-254: the bits of
// weight 4 and more multiply the mantissa to whole turns.
Wide256 TwoOverPiWindow(int shift) {
  const int start = TableIndexOfWeight(shift - 1);
  const int first = start / WordBits;
  const int offset = start % WordBits;
  Wide256 window;
  for (std::size_t i = 0; i < window.size(); ++i) {
    const Word high = TwoOverPiWords[first + i];
    const Word low = TwoOverPiWords[first + i + 1];
    window[i] = offset == 0 ? high : high << offset | low >> (WordBits - offset);
  }
  return window;
}

// mantissa * window mod 2^256.
Wide256 ProductModulo(Word mantissa, const Wide256 &window) {
  Wide256 product;
  Word carry = 0;
  for (std::size_t i = window.size(); i-- > 0;) {
    const Wide partial = static_cast<Wide>(mantissa) * window[i] + carry;
    product[i] = static_cast<Word>(partial);
    carry = static_cast<Word>(partial >> WordBits);
  }
  return product;
}

// 2^256 - value mod 2^256.
Wide256 Negated(Wide256 value) {
  bool carry = true;
  for (std::size_t i = value.size(); i-- > 0;) {
    value[i] = ~value[i] + carry;
    carry = carry && value[i] == 0;
  }
  return value;
}

// Splits x * 2/pi mod 4 at the nearest whole quarter turn.
QuarterTurns NearestQuarterTurn(const Wide256 &turns) {
  constexpr int FractionBitsInTop = FractionBits - 3 * WordBits;
  constexpr Word FractionMask = (Word{1} << FractionBitsInTop) - 1;
  const unsigned below = static_cast<unsigned>(turns[0] >> FractionBitsInTop);
  Wide256 fraction = turns;
  fraction[0] &= FractionMask;
  const bool overHalf = fraction[0] >> (FractionBitsInTop - 1) != 0;
  if (!overHalf)
    return {below, false, fraction};
  Wide256 rest = Negated(fraction);
  rest[0] &= FractionMask;
  return {(below + 1) % 4, true, rest};
}

// The leading 128 bits of a value whose leading one lies in its top two words.
Normalized LeadingBits(const Wide256 &value) {
  const std::size_t first = value[0] != 0 ? 0 : 1;
  assert(value[first] != 0);
  const int zeros = std::countl_zero(value[first]);
  Word words[3] = {value[first], value[first + 1], value[first + 2]};
  if (zeros != 0)
    for (int i = 0; i < 2; ++i)
      words[i] = words[i] << zeros | words[i + 1] >> (WordBits - zeros);
  return {static_cast<Wide>(words[0]) << WordBits | words[1],
          static_cast<int>(first) * WordBits + zeros};
}

// The top 128 bits of the 256-bit product a * b.
Wide HighProduct(Wide a, Wide b) {
  const Wide aHigh = a >> WordBits;
  const Wide aLow = static_cast<Word>(a);
  const Wide bHigh = b >> WordBits;
  const Wide bLow = static_cast<Word>(b);
  const Wide lowLow = aLow * bLow;
  const Wide lowHigh = aLow * bHigh;
  const Wide highLow = aHigh * bLow;
  const Wide middle =
      (lowLow >> WordBits) + static_cast<Word>(lowHigh) + static_cast<Word>(highLow);
  return aHigh * bHigh + (lowHigh >> WordBits) + (highLow >> WordBits) + (middle >> WordBits);
}

// A whole number times 2^exponent, for results in the range of normal values.
Extended Scaled(Word whole, int exponent) {
  const Extended power = std::bit_cast<Extended>(ExtendedBits{
      Word{1} << (WordBits - 1), static_cast<std::uint16_t>(exponent + ExponentBias), {}});
  return static_cast<Extended>(whole) * power;
}

// pi/2 * 2^HalfPiFractionBits, rounded down.
constexpr Wide HalfPi = static_cast<Wide>(HalfPiWords[0]) << WordBits | HalfPiWords[1];
constexpr int HalfPiFractionBits = WideBits - 1;

} // namespace

ReducedAngle ReduceQuarterTurns(Extended radians) {
  assert(std::isfinite(radians) && std::fabs(radians) >= 0x1p63L);
  const ExtendedBits bits = std::bit_cast<ExtendedBits>(radians);
  const int exponent = static_cast<int>(bits.SignAndExponent & ExponentMask) - ExponentBias;
  const int shift = exponent - (MantissaBits - 1);
  const QuarterTurns turns =
      NearestQuarterTurn(ProductModulo(bits.Significand, TwoOverPiWindow(shift)));

  // The remainder is Leading * 2^(128 - zeros - FractionBits) quarter turns,
  // so the top 128 bits of its product with HalfPi weigh
  // 2^(256 - zeros - FractionBits - HalfPiFractionBits) radians.
  const Normalized remainder = LeadingBits(turns.Magnitude);
  const Wide angle = HighProduct(remainder.Leading, HalfPi);
  const int lowWeight = 2 * WideBits - FractionBits - HalfPiFractionBits - remainder.LeadingZeros;
  const Extended high = Scaled(static_cast<Word>(angle >> WordBits), lowWeight + WordBits);
  const Extended low = Scaled(static_cast<Word>(angle), lowWeight);

  // -x = (4 (-n - 1) + (4 - Quadrant)) * pi/2 - r.
  const bool negativeAngle = std::signbit(radians);
  const bool negativeRemainder = turns.Negative != negativeAngle;
  return {negativeAngle ? (4 - turns.Quadrant) % 4 : turns.Quadrant,
          negativeRemainder ? -high : high, negativeRemainder ? -low : low};
}

} // namespace korvane
