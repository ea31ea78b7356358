// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstring>

namespace korvane {

namespace text_copy_detail {

// Copies `Size` bytes from both ends of the text; the two moves overlap
// where the text is shorter than both together.
template <std::size_t Size> void CopyBothEnds(char *to, const char *from, std::size_t length) {
  char head[Size];
  char tail[Size];
  std::memcpy(head, from, Size);
  std::memcpy(tail, from + length - Size, Size);
  std::memcpy(to, head, Size);
  std::memcpy(to + length - Size, tail, Size);
}

} // namespace text_copy_detail

// Copies a text; one of at most 32 bytes (a point line, a header line, a
// piece of one) with fixed-size moves instead of a call of the general
// copy, which costs more than the line itself.
inline void CopyText(char *to, const char *from, std::size_t length) {
  using text_copy_detail::CopyBothEnds;
  if (length > 32)
    std::memcpy(to, from, length);
  else if (length >= 16)
    CopyBothEnds<16>(to, from, length);
  else if (length >= 8)
    CopyBothEnds<8>(to, from, length);
  else if (length >= 4)
    CopyBothEnds<4>(to, from, length);
  else
    for (std::size_t at = 0; at < length; ++at)
      to[at] = from[at];
}

} // namespace korvane
