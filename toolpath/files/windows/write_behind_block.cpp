// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/write_behind.h"

#include "files/call_check.h"
#include "files/system_calls.h"

namespace korvane {

// Writes a block piece by piece, a piece's rest at once after a short
// write; the system's code of a failed call, or 0. Stopping ends it
// between two pieces. The system's cache writes the blocks behind on its
// own; there is no call that only starts a range on its way.
int WriteBehind::WriteBlock(const Block &block) {
  for (std::size_t done = 0; done < block.Size;) {
    if (Stopping.load(std::memory_order_relaxed))
      return 0;
    const std::size_t left = block.Size - done;
    const std::size_t piece =
        PieceSize - done % PieceSize < left ? PieceSize - done % PieceSize : left;
    DWORD written = 0;
    if (!Calls().WriteFile(File, block.Bytes.get() + done, static_cast<DWORD>(piece), &written,
                           nullptr))
      return LastError();
    if (written == 0)
      return ERROR_WRITE_FAULT;
    done += written;
  }
  Written += block.Size;
  return 0;
}

} // namespace korvane
