// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_text.h"

#include <cstdint>
#include <cstdio>

namespace korvane {
namespace {

// The length of the valid UTF-8 sequence at the start of text (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t ValidSequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  // The checks that follow read bytes past the first, so ASCII is settled here and needs no range.
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After E0, a second byte below A0 would be an overlong form (E0 80 80 for U+0000); after ED,
    // one above 9F would be a surrogate (ED A0 80 for U+D800).
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else
    return 0;
  // The size test comes first, so a sequence cut off by the end of the text is refused before its
  // missing bytes are read.
  if (text.size() < length || byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF)
      return 0;
  return length;
}

std::string Escape(unsigned code) {
  // Room for a backslash, "u", four digits and the closing zero; the largest code passed in is
  // 0xDCFF.
  char escape[7];
  std::snprintf(escape, sizeof escape, "\\u%04x", code);
  return escape;
}

} // namespace

std::string JsonString(std::string_view bytes) {
  std::string json = "\"";
  while (!bytes.empty()) {
    const std::size_t length = ValidSequenceLength(bytes);
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (length == 0)
      json += Escape(0xDC00 + first);
    else if (first == '"' || first == '\\')
      json += std::string("\\") + bytes[0];
    else if (first < 0x20)
      json += Escape(first);
    else
      json.append(bytes.substr(0, length));
    bytes.remove_prefix(length == 0 ? 1 : length);
  }
  return json + "\"";
}

std::string JsonError(std::string_view text) { return "{\"error\": " + JsonString(text) + "}\n"; }

} // namespace korvane
