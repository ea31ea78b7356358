// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/text_file.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "files/in_out_error.h"

namespace korvane {

TextFile::TextFile(const char *name, WriteWaiter *waiter) : Output(name), Waiter(waiter) {}

void TextFile::Write(const char *text, std::size_t length) {
  if (length < BufferSize - Used) {
    std::memcpy(Buffer + Used, text, length);
    Used += length;
    return;
  }
  while (length > 0) {
    const std::size_t room = BufferSize - Used;
    const std::size_t part = length < room ? length : room;
    std::memcpy(Buffer + Used, text, part);
    Used += part;
    text += part;
    length -= part;
    if (Used == BufferSize)
      Flush();
  }
}

void TextFile::Flush() {
  std::size_t done = 0;
  while (done < Used) {
    const ssize_t written = ::write(Output.Descriptor(), Buffer + done, Used - done);
    if (written >= 0)
      done += static_cast<std::size_t>(written);
    else if (errno == EAGAIN && Output.MayWait())
      WaitForReader();
    else if (errno != EINTR)
      throw InOutError(InOutNumberFor(errno));
  }
  Handed += Used;
  Used = 0;
}

void TextFile::WaitForReader() {
  pollfd ready{Output.Descriptor(), POLLOUT, 0};
  ::poll(&ready, 1, WaitSliceMilliseconds);
  if (Waiter != nullptr)
    Waiter->StillWaiting();
}

void TextFile::Close() {
  Output.CheckUntouched(Handed);
  Flush();
  Output.Commit();
}

} // namespace korvane
