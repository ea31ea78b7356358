// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/saved_content.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include "files/call_check.h"
#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

// An unnamed file in the temporary directory.
int UnnamedScratchFile() {
  const char *directory = std::getenv("TMPDIR");
  if (directory == nullptr || *directory == '\0')
    directory = "/tmp";
  return Calls().OpenAt(AT_FDCWD, directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

int MemoryFile() {
  const int memory = Calls().MemoryFile("korvane-saved", MFD_CLOEXEC);
  Check(memory);
  return memory;
}

void WriteAll(int to, const char *bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = Calls().Write(to, bytes, length);
    if (written == -1 && errno == EINTR)
      continue;
    if (written <= 0)
      ThrowLastError();
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Copies from one descriptor's current offset to the end into another.
void CopyRest(int from, int to) {
  char chunk[65536];
  for (;;) {
    const ssize_t got = Calls().Read(from, chunk, sizeof chunk);
    if (got == 0)
      return;
    if (got == -1 && errno == EINTR)
      continue;
    if (got == -1)
      ThrowLastError();
    WriteAll(to, chunk, static_cast<std::size_t>(got));
  }
}

void Rewind(int file) {
  if (Calls().Seek(file, 0, SEEK_SET) == -1)
    ThrowLastError();
}

} // namespace

// Where the temporary directory cannot take the copy (none, or full), the
// copy is kept in memory.
SavedContent::SavedContent(int file) : Copy(UnnamedScratchFile()) {
  if (Copy != -1) {
    try {
      CopyAll(file);
      return;
    } catch (const InOutError &) {
      Calls().Close(Copy);
    }
  }
  Copy = MemoryFile();
  try {
    CopyAll(file);
  } catch (...) {
    Calls().Close(Copy);
    throw;
  }
}

void SavedContent::CopyAll(int file) const {
  Rewind(file);
  CopyRest(file, Copy);
}

SavedContent::~SavedContent() { Calls().Close(Copy); }

void SavedContent::RestoreInto(int file) const {
  if (Calls().Truncate(file, 0) == -1)
    ThrowLastError();
  Rewind(file);
  Rewind(Copy);
  CopyRest(Copy, file);
  if (Calls().Sync(file) == -1)
    ThrowLastError();
}

} // namespace korvane
