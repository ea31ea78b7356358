// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/output_file.h"
#include "files/write_waiter.h"

namespace korvane {

// A text file written through a 128-byte buffer that is handed to the
// operating system whenever it is full and more text comes, and once more on
// Close; ending a line forces nothing. A regular file's buffers are written
// by a thread of its own while the run goes on (WriteBehind), in the same
// 128-byte calls. The file takes its name whole on Close (see OutputFile);
// abandoned or destroyed unclosed, it leaves the name as it was. The waiter
// hears of every wait for the writes, and has a last word before the name
// changes. Every operation is checked at once and a failure throws
// InOutError.
class TextFile {
public:
  static constexpr std::size_t BufferSize = 128;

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
  // A regular file's writer, once the first buffer went to it.
  WriteBehind *Ahead = nullptr;
  std::uint64_t Handed = 0;
  char Buffer[BufferSize];
  std::size_t Used = 0;
};

} // namespace korvane
