// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standard_text.h"

#include <cstdio>

namespace korvane {

// The texts go out as they are: UTF-8, lines ending in "\n".
bool WriteStandardText(StandardStream stream, std::string_view text) {
  std::FILE *file = stream == StandardStream::Output ? stdout : stderr;
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

} // namespace korvane
