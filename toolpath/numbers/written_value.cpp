// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/written_value.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace korvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The place after the digits that start at `at`.
std::size_t AfterDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at]))
    ++at;
  return at;
}

// Whether the text is a minus, digits, the separator with digits after it,
// and an exponent, each but the first digits optional.
bool WellFormed(std::string_view text, char separator) {
  std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t digits = at;
  at = AfterDigits(text, at);
  if (at == digits)
    return false;
  if (at < text.size() && text[at] == separator) {
    const std::size_t decimals = at + 1;
    at = AfterDigits(text, decimals);
    if (at == decimals)
      return false;
  }
  if (at < text.size() && text[at] == 'E') {
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
      ++at;
    const std::size_t exponent = at;
    at = AfterDigits(text, exponent);
    if (at == exponent)
      return false;
  }
  return at == text.size();
}

// The value of the fixed form's short texts, whose thousandths are a whole
// number below 2^53: that number and 1000 are exact doubles, so their
// quotient is the double nearest to the decimal.
std::optional<double> ShortFixedValue(std::string_view text, char separator) {
  constexpr std::size_t MostDigits = 15;
  const bool negative = text[0] == '-';
  std::int64_t thousandths = 0;
  std::size_t digits = 0;
  int decimals = -1;
  for (std::size_t at = negative ? 1 : 0; at < text.size(); ++at) {
    if (text[at] == separator) {
      decimals = 0;
      continue;
    }
    if (!IsDigit(text[at]) || decimals == 3 || ++digits > MostDigits)
      return std::nullopt;
    thousandths = thousandths * 10 + (text[at] - '0');
    if (decimals >= 0)
      ++decimals;
  }
  for (int missing = decimals < 0 ? 3 : 3 - decimals; missing > 0; --missing)
    thousandths *= 10;
  if (digits + (decimals < 0 ? 3 : static_cast<std::size_t>(3 - decimals)) > MostDigits)
    return std::nullopt;
  const double value = static_cast<double>(thousandths) / 1000.0;
  return negative ? -value : value;
}

// A well-formed number beyond the double range, as a correctly rounding
// reader takes it: infinite when its exponent is positive (the general
// form's fifteen digits can round the largest double up past it), zero when
// it is too small, with the number's sign.
double BeyondTheRange(std::string_view pointed) {
  const bool negative = pointed[0] == '-';
  const bool large = pointed.find("E-") == std::string_view::npos;
  const double magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

} // namespace

std::optional<double> WrittenValue(std::string_view text, char separator) {
  if (!WellFormed(text, separator))
    return std::nullopt;
  if (const std::optional<double> value = ShortFixedValue(text, separator))
    return value;
  std::string pointed(text);
  for (char &c : pointed)
    if (c == separator)
      c = '.';
  double value = 0;
  const auto [end, failure] =
      std::from_chars(pointed.data(), pointed.data() + pointed.size(), value);
  if (failure == std::errc::result_out_of_range)
    return BeyondTheRange(pointed);
  if (failure != std::errc() || end != pointed.data() + pointed.size())
    return std::nullopt;
  return value;
}

} // namespace korvane
