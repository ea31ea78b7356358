// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/text_file.h"

#include <cerrno>
#include <cstring>
#include <poll.h>

#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {

TextFile::TextFile(const char *name, WriteWaiter *waiter) : Output(name), Waiter(waiter) {}

// A full buffer is handed over only when more text comes, so the buffer
// that holds the last line goes out on Close, after the file was checked. A
// regular file's full buffers go to its writer thread, a stream's straight
// to the system.
namespace {

constexpr std::size_t ShortText = 32;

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

// Copies a text of at most ShortText bytes (a point line, a header line, a
// piece of one) with fixed-size moves instead of a call of the general
// copy, which costs more than the line itself.
void CopyShort(char *to, const char *from, std::size_t length) {
  if (length >= 16)
    CopyBothEnds<16>(to, from, length);
  else if (length >= 8)
    CopyBothEnds<8>(to, from, length);
  else if (length >= 4)
    CopyBothEnds<4>(to, from, length);
  else
    for (std::size_t at = 0; at < length; ++at)
      to[at] = from[at];
}

void Copy(char *to, const char *from, std::size_t length) {
  if (length <= ShortText)
    CopyShort(to, from, length);
  else
    std::memcpy(to, from, length);
}

} // namespace

void TextFile::Write(const char *text, std::size_t length) {
  if (length <= BufferSize - Used) {
    Copy(Buffer + Used, text, length);
    Used += length;
    return;
  }
  while (length > 0) {
    if (Used == BufferSize)
      Flush();
    const std::size_t room = BufferSize - Used;
    const std::size_t part = length < room ? length : room;
    Copy(Buffer + Used, text, part);
    Used += part;
    text += part;
    length -= part;
  }
}

void TextFile::Flush() {
  if (Output.IsStream())
    WriteNow();
  else
    Output.Behind(BufferSize, Waiter).Write(Buffer, Used);
  Handed += Used;
  Used = 0;
}

void TextFile::WriteNow() {
  std::size_t done = 0;
  while (done < Used) {
    const ssize_t written = Calls().Write(Output.Descriptor(), Buffer + done, Used - done);
    if (written >= 0)
      done += static_cast<std::size_t>(written);
    else if (Output.IsStream() && (errno == EAGAIN || errno == EINTR))
      WaitForReader(errno == EAGAIN);
    else if (errno != EINTR)
      throw InOutError(InOutNumberFor(errno));
  }
}

// A stream's reader is slow: waits for room (after EAGAIN) or only tells
// the waiter (after a signal interrupted the write), who may end the run.
void TextFile::WaitForReader(bool notReady) {
  if (notReady) {
    pollfd ready{Output.Descriptor(), POLLOUT, 0};
    Calls().Poll(&ready, 1, WriteWaiter::SliceMilliseconds);
  }
  if (Waiter != nullptr)
    Waiter->StillWaiting();
}

void TextFile::Close() {
  Output.FinishWritesBehind();
  Output.CheckUntouched(Handed);
  WriteNow();
  Output.Commit(Waiter);
}

void TextFile::Abandon() { Output.Abandon(); }

} // namespace korvane
