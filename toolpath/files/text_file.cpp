// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/text_file.h"

#include "files/text_copy.h"

namespace korvane {

TextFile::TextFile(const char *name, WriteWaiter *waiter) : Output(name), Waiter(waiter) {}

// A full buffer is handed over only when more text comes, so the buffer
// that holds the last line goes out on Close, after the file was checked. A
// regular file's full buffers go to its writer thread, a stream's straight
// to the system.

// Until the first buffer is handed over, text collects in the buffer; after
// that, a regular file's text goes straight to its writer, which cuts it
// into the same 128-byte pieces.
void TextFile::Write(const char *text, std::size_t length) {
  while (Ahead == nullptr && length > BufferSize - Used) {
    const std::size_t part = BufferSize - Used;
    CopyText(Buffer + Used, text, part);
    Used += part;
    text += part;
    length -= part;
    Flush();
  }
  if (Ahead != nullptr) {
    Ahead->Write(text, length);
    Handed += length;
    return;
  }
  CopyText(Buffer + Used, text, length);
  Used += length;
}

void TextFile::Flush() {
  if (Output.IsStream()) {
    Output.WriteNow(Buffer, Used, Waiter);
  } else {
    Ahead = &Output.Behind(BufferSize, Waiter);
    Ahead->Write(Buffer, Used);
  }
  Handed += Used;
  Used = 0;
}

void TextFile::Close() {
  if (Ahead != nullptr) {
    Used = Ahead->DrainAllButLast(Buffer);
    Handed -= Used;
  }
  Output.CheckUntouched(Handed);
  Output.WriteNow(Buffer, Used, Waiter);
  Output.Commit(Waiter);
}

void TextFile::Abandon() {
  Ahead = nullptr;
  Output.Abandon();
}

} // namespace korvane
