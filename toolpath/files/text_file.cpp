// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/text_file.h"

#include "files/text_copy.h"

namespace korvane {

TextFile::TextFile(const char *name, WriteWaiter *waiter)
    : Output(name), Waiter(waiter), Capacity(Output.IsStream() ? StreamPieceSize : BlockSize),
      Buffer(std::make_unique_for_overwrite<char[]>(Capacity)) {}

// A full buffer is handed over only when more text comes, so the buffer
// that holds the last byte goes out on Close, after the file was checked.
void TextFile::Write(const char *text, std::size_t length) {
  while (length > Capacity - Used) {
    const std::size_t part = Capacity - Used;
    CopyText(Buffer.get() + Used, text, part);
    Used += part;
    text += part;
    length -= part;
    Flush();
  }
  CopyText(Buffer.get() + Used, text, length);
  Used += length;
}

void TextFile::Flush() {
  Output.WriteNow(Buffer.get(), Used, Waiter);
  Handed += Used;
  Used = 0;
}

void TextFile::Close() {
  Output.CheckUntouched(Handed);
  Output.WriteNow(Buffer.get(), Used, Waiter);
  Output.Commit(Waiter);
}

void TextFile::Abandon() { Output.Abandon(); }

} // namespace korvane
