#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes runtime/two_over_pi.h, the constants of the angle reduction.

The header holds the binary expansion of 2/pi far enough for the largest
long double, pi/2 to 128 bits, and a bound on how near any long double of
2^63 or more comes to a multiple of pi/2.

Integers only. Pi comes from Machin's formula, pi/4 = 4 atan(1/5) -
atan(1/239), each arctangent summed in fixed point with a known bound on its
error; every printed bit is the same at both ends of that bound. The bound
on the nearness takes, for each exponent e, the continued fraction of
2^e * 2/pi mod 1: among all mantissas m below 2^64, m * 2^e * 2/pi comes
nearest to a whole number at the last convergent's denominator below 2^64.

Usage: two_over_pi.py            prints the header
       two_over_pi.py --check H  exits with 1 when the file H differs from it
"""

import math
import sys

MANTISSA_BITS = 64
MAX_EXPONENT = 16383  # the largest long double is below 2^(MAX_EXPONENT + 1)
# x = m * 2^e with a 64-bit m: e runs from 0 (x = 2^63) to this.
MAX_SHIFT = MAX_EXPONENT - (MANTISSA_BITS - 1)
# The reduction multiplies 256 bits of 2/pi, from weight 2^(1-e) on, by m.
WINDOW_WORDS = 4
# Word j holds the bits of weights 2^(63-64j) to 2^(-64j), so the bit of
# weight 2^(1-e) is at index e + 62 from the top; the window reads one word
# beyond its four to shift them into place.
TABLE_WORDS = (MAX_SHIFT + 62) // 64 + WINDOW_WORDS + 1
TABLE_BITS = 64 * (TABLE_WORDS - 1)  # bits after the point
GUARD_BITS = 128
# Bits of 2^e * 2/pi mod 1 that the continued fractions start from.
FRACTION_BITS = 256


def arctan_of_inverse(n, bits):
    """atan(1/n) * 2^bits, and a bound on its error in units of the last place."""
    power = (1 << bits) // n  # floor(2^bits / n^(2k+1)): floors of floors are exact
    total = 0
    k = 0
    while power:
        term = power // (2 * k + 1)  # less than one unit too small
        total += -term if k % 2 else term
        power //= n * n
        k += 1
    # k truncated terms and the tail beyond the last, which is below one unit.
    return total, k + 1


def pi_bounds(bits):
    """Two integers with lower <= pi * 2^bits <= upper."""
    atan5, error5 = arctan_of_inverse(5, bits)
    atan239, error239 = arctan_of_inverse(239, bits)
    pi = 16 * atan5 - 4 * atan239
    error = 16 * error5 + 4 * error239
    return pi - error, pi + error


def scaled_floor(numerator_bits, lower, upper, bits):
    """floor(2^numerator_bits / (pi * 2^bits)) for pi between lower and upper, checked at both ends."""
    low = (1 << numerator_bits) // upper
    high = (1 << numerator_bits) // lower
    assert low == high, "more guard bits are needed"
    return low


def two_over_pi(lower, upper, bits):
    """floor(2/pi * 2^TABLE_BITS)."""
    return scaled_floor(TABLE_BITS + 1 + bits, lower, upper, bits)


def half_pi_words(lower, upper, bits):
    """floor(pi/2 * 2^127) as two 64-bit words, most significant first."""
    low = lower >> (bits - 126)
    high = upper >> (bits - 126)
    assert low == high, "more guard bits are needed"
    return [low >> 64, low & ((1 << 64) - 1)]


def last_denominator_below(numerator, denominator, limit):
    """The largest denominator below limit among the convergents of numerator/denominator."""
    previous, current = 1, 0
    best = 1
    while denominator:
        quotient = numerator // denominator
        numerator, denominator = denominator, numerator - quotient * denominator
        previous, current = current, quotient * current + previous
        if current >= limit:
            break
        best = current
    return best


def nearest_quarter_turn(table):
    """The mantissa, exponent and distance of the nearest approach to a multiple of pi/2.

    The distance is in quarter turns and relative to 2^-FRACTION_BITS; it is
    a lower bound over all mantissas below 2^64, reached when the mantissa is
    64 bits long."""
    nearest = None
    fraction_mask = (1 << FRACTION_BITS) - 1
    for exponent in range(MAX_SHIFT + 1):
        shift = TABLE_BITS - exponent - FRACTION_BITS
        fraction = (table >> shift) & fraction_mask
        # 2^e * 2/pi mod 1 lies between the two; both share the convergents used.
        mantissa = last_denominator_below(fraction, 1 << FRACTION_BITS, 1 << MANTISSA_BITS)
        assert mantissa == last_denominator_below(
            fraction + 1, 1 << FRACTION_BITS, 1 << MANTISSA_BITS
        ), "more fraction bits are needed"
        product = ((mantissa * table) >> shift) & fraction_mask
        distance = min(product, (1 << FRACTION_BITS) - product)
        if nearest is None or distance < nearest[2]:
            nearest = (mantissa, exponent, distance)
    return nearest


def hex_word(word):
    return f"0x{word:016x}"


def header():
    bits = TABLE_BITS + GUARD_BITS
    lower, upper = pi_bounds(bits)
    table = two_over_pi(lower, upper, bits)
    words = [(table >> (64 * (TABLE_WORDS - 1 - j))) & ((1 << 64) - 1) for j in range(TABLE_WORDS)]
    mantissa, exponent, distance = nearest_quarter_turn(table)
    distance_log2 = math.log2(distance) - FRACTION_BITS
    bound = math.floor(distance_log2)
    assert mantissa >> (MANTISSA_BITS - 1) == 1, "the nearest approach is no long double"

    lines = [
        "// SPDX-License-Identifier: GPL-3.0-or-later",
        "// Written by toolpath/runtime/two_over_pi.py; edit that instead.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace korvane {",
        "",
        "// Word j is floor(2^(64 j) * 2/pi) mod 2^64: the binary expansion of 2/pi,",
        f"// word 0 holding the whole number below it (zero), then {TABLE_BITS} bits after the point.",
        f"inline constexpr std::uint64_t TwoOverPiWords[{TABLE_WORDS}] = {{",
    ]
    per_line = 4
    for start in range(0, TABLE_WORDS, per_line):
        row = ", ".join(hex_word(word) for word in words[start : start + per_line])
        last = start + per_line >= TABLE_WORDS
        lines.append(f"    {row}" + ("};" if last else ","))
    lines += [
        "",
        "// floor(2^127 * pi/2), the most significant word first.",
        "inline constexpr std::uint64_t HalfPiWords[2] = {"
        + ", ".join(hex_word(word) for word in half_pi_words(lower, upper, bits))
        + "};",
        "",
        "// No long double x with |x| >= 2^63 comes nearer than",
        "// 2^NearestQuarterTurnExponent quarter turns to a multiple of pi/2: x * 2/pi",
        "// lies at least that far from every whole number. The nearest is",
        f"// {mantissa} * 2^{exponent}, 2^{distance_log2:.2f} quarter turns away.",
        f"inline constexpr int NearestQuarterTurnExponent = {bound};",
        "",
        "} // namespace korvane",
    ]
    return "\n".join(lines) + "\n"


def main(arguments):
    text = header()
    if not arguments:
        sys.stdout.write(text)
        return 0
    if len(arguments) == 2 and arguments[0] == "--check":
        with open(arguments[1], encoding="utf-8") as committed:
            if committed.read() == text:
                return 0
        print(f"{arguments[1]} differs from what {sys.argv[0]} writes", file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
