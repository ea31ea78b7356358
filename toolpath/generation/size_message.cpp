// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/size_message.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "numbers/number_text.h"

namespace korvane {
namespace {

// A unit of 10^Digits bytes.
struct SizeUnit {
  Extended Bytes;
  int Digits;
  const char *Name;
};

constexpr SizeUnit SizeUnits[] = {
    {1e12L, 12, "TB"}, {1e9L, 9, "GB"}, {1e6L, 6, "MB"}, {1e3L, 3, "kB"}, {1, 0, "bájt"}};

// A size as written: its text and the bytes that text stands for.
struct WrittenSize {
  std::string Text;
  Extended Bytes;
};

// With `extra` decimals beyond the usual ones, down to single bytes. The
// size is divided by the exact power of ten that the last decimal stands
// for, so the rounding sees the exact quotient of a whole byte count.
WrittenSize Written(Extended bytes, int extra, bool roundUp) {
  const SizeUnit *unit = std::find_if(std::begin(SizeUnits), std::end(SizeUnits) - 1,
                                      [bytes](const SizeUnit &u) { return bytes >= u.Bytes; });
  const int usual = bytes / unit->Bytes < 100 ? 1 : 0;
  const int decimals = std::min(usual + extra, unit->Digits);
  const Extended step = std::pow(10.0L, unit->Digits - decimals);
  const Extended steps = roundUp ? std::ceil(bytes / step) : std::floor(bytes / step);
  const Extended rounded = steps / std::pow(10.0L, decimals);
  return {FormatGeneral(rounded) + " " + unit->Name, steps * step};
}

} // namespace

std::string NoRoomText(Extended length, Extended space) {
  // Enough for a byte's precision in the largest unit.
  constexpr int MostExtraDecimals = 12;
  WrittenSize file = Written(length, 0, false);
  WrittenSize room = Written(space, 0, true);
  for (int extra = 1; file.Bytes <= room.Bytes && extra <= MostExtraDecimals; ++extra) {
    file = Written(length, extra, false);
    room = Written(space, extra, true);
  }
  return "A fájl legalább " + file.Text + " lenne, de csak " + room.Text + " hely szabad.";
}

std::string SizeText(Extended bytes) { return Written(bytes, 0, false).Text; }

} // namespace korvane
