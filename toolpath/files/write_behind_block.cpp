// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/write_behind.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

#include "files/call_check.h"
#include "files/system_calls.h"

namespace korvane {

// Writes a block piece by piece, a piece's rest at once after a short
// write, and starts its way to the disk; the errno of a failed call, or 0.
// Stopping ends it between two pieces.
int WriteBehind::WriteBlock(const Block &block) {
  for (std::size_t done = 0; done < block.Size;) {
    if (Stopping.load(std::memory_order_relaxed))
      return 0;
    const std::size_t piece = std::min(PieceSize - done % PieceSize, block.Size - done);
    const ssize_t written =
        Uninterrupted([&] { return Calls().Write(File, block.Bytes.get() + done, piece); });
    if (written > 0)
      done += static_cast<std::size_t>(written);
    else if (written == 0)
      return ENOSPC; // a write that takes nothing and names no error: a full device
    else
      return WriteError(File, errno);
  }
  if (Calls().StartWriteback(File, static_cast<off_t>(Written), static_cast<off_t>(block.Size),
                             SYNC_FILE_RANGE_WRITE) == -1)
    return errno;
  Written += block.Size;
  return 0;
}

} // namespace korvane
