// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/journal_form.h"

#include <algorithm>
#include <cstring>

namespace korvane {

std::uint64_t JournalHash(std::uint64_t sum, const char *bytes, std::size_t length) {
  for (std::uint64_t word; length > 0;
       bytes += std::min<std::size_t>(length, 8), length -= std::min<std::size_t>(length, 8)) {
    word = 0;
    std::memcpy(&word, bytes, std::min<std::size_t>(length, 8));
    sum = (sum ^ word) * 0x100000001b3ULL;
    sum ^= sum >> 29;
  }
  return sum;
}

std::string JournalStart(const JournalHeader &header, const std::string &path) {
  return std::string(reinterpret_cast<const char *>(&header), sizeof header) + path;
}

bool HeaderFits(const JournalHeader &header, std::uint64_t size) {
  return header.Magic == JournalMagic && header.PathLength != 0 && header.PathLength <= (1u << 16) &&
         header.KeptNew <= KeptNewBytes &&
         size == sizeof header + header.PathLength + header.KeptNew + header.OldLength;
}

bool WhatACutOffRunLeft(std::uint64_t length, const std::string &start,
                        const JournalHeader &header, const std::string &newStart,
                        const std::string &oldStart) {
  if (length < std::min(header.OldLength, header.NewLength) ||
      length > std::max(header.OldLength, header.NewLength))
    return false;
  for (std::size_t at = 0; at < start.size(); ++at)
    if ((at >= newStart.size() || start[at] != newStart[at]) &&
        (at >= oldStart.size() || start[at] != oldStart[at]))
      return false;
  return true;
}

} // namespace korvane
