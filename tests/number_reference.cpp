// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/number_reference.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/classic_locale.h"

namespace korvane::reference {
namespace {

// The 18 significant digits and the power of ten of the first one.
struct Expansion {
  std::string Digits;
  int Power;
};

Expansion Expand(long double magnitude) {
  char text[64];
  {
    const ClassicLocaleScope classic;
    std::snprintf(text, sizeof text, "%.17Le", magnitude);
  }
  std::string digits(1, text[0]);
  digits.append(text + 2, 17);
  return {digits, std::atoi(text + 20)};
}

// Adds one unit in the last place of a decimal digit string; may grow it.
std::string Increment(std::string digits) {
  int i = static_cast<int>(digits.size()) - 1;
  while (i >= 0 && digits[i] == '9')
    digits[i--] = '0';
  if (i < 0)
    return "1" + digits;
  ++digits[i];
  return digits;
}

std::string StripLeadingZeros(const std::string &digits) {
  const auto first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

} // namespace

std::string Fixed(long double value, char separator) {
  if (value == 0)
    return std::string("0") + separator + "000";
  const Expansion e = Expand(std::fabs(value));
  // The digits of the value in ten-thousandths, truncated.
  const int dropped = 17 - e.Power - 4;
  std::string scaled = dropped >= 18 ? std::string("0")
                       : dropped >= 0
                           ? e.Digits.substr(0, static_cast<std::size_t>(18 - dropped))
                           : e.Digits + std::string(static_cast<std::size_t>(-dropped), '0');
  const bool up = scaled.back() >= '5';
  scaled.pop_back();
  if (up)
    scaled = Increment(scaled);
  scaled = StripLeadingZeros(scaled);
  if (scaled.size() < 4)
    scaled = std::string(4 - scaled.size(), '0') + scaled;
  const std::string whole = scaled.substr(0, scaled.size() - 3);
  if (whole.size() > 18)
    return General(value, separator);
  const bool zero = scaled.find_first_not_of('0') == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + whole + separator + scaled.substr(scaled.size() - 3);
}

std::string General(long double value, char separator) {
  if (value == 0)
    return "0";
  const Expansion e = Expand(std::fabs(value));
  std::string digits = e.Digits.substr(0, 15);
  int exponent = e.Power + 1;
  if (e.Digits[15] >= '5')
    digits = Increment(digits);
  if (digits.size() > 15) {
    digits.pop_back();
    ++exponent;
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  std::string text = value < 0 ? "-" : "";
  const int count = static_cast<int>(digits.size());
  if (exponent > 15 || exponent < -3) {
    text += digits[0];
    if (count > 1)
      text += separator + digits.substr(1);
    return text + "E" + std::to_string(exponent - 1);
  }
  if (exponent > 0) {
    if (count <= exponent)
      return text + digits + std::string(static_cast<std::size_t>(exponent - count), '0');
    return text + digits.substr(0, static_cast<std::size_t>(exponent)) + separator +
           digits.substr(static_cast<std::size_t>(exponent));
  }
  return text + "0" + separator + std::string(static_cast<std::size_t>(-exponent), '0') + digits;
}

} // namespace korvane::reference
