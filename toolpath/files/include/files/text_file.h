// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/output_file.h"
#include "files/write_waiter.h"

namespace korvane {

// A text file written through a buffer that is handed to the operating
// system, on the caller's thread, whenever it is full and more text comes,
// and once more on Close; ending a line forces nothing. A stream (a pipe, a
// terminal, a device, this process's standard output), whose reader sees
// every write, gets writes of StreamPieceSize bytes; a regular file, which
// no other program sees before it is whole, gets blocks of BlockSize bytes,
// so the run can be stopped between two blocks as between two lines. The
// file takes its name whole on Close (see OutputFile); abandoned or
// destroyed unclosed, it leaves the name as it was. The waiter hears of
// every wait for a stream's reader, and has a last word before the name
// changes. Every operation is checked at once and a failure throws
// InOutError.
class TextFile {
public:
  static constexpr std::size_t StreamPieceSize = 128;
  static constexpr std::size_t BlockSize = 256 * 1024;

  explicit TextFile(const char *name, WriteWaiter *waiter = nullptr);

  void Write(const char *text, std::size_t length);
  // Writes the rest of the buffer, unless another program changed the file
  // meanwhile, and makes the file whole under its name, unless the waiter
  // stops it at the last moment (by throwing; the file is then as if
  // abandoned unclosed).
  void Close();
  // Leaves the name as it was; throws InOutError when that failed.
  void Abandon();

private:
  void Flush();

  OutputFile Output;
  WriteWaiter *Waiter;
  const std::size_t Capacity;
  std::unique_ptr<char[]> Buffer;
  std::size_t Used = 0;
  std::uint64_t Handed = 0;
};

} // namespace korvane
