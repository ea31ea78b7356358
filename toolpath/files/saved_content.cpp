// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/saved_content.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "files/call_check.h"
#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

std::string TemporaryDirectory() {
  const char *directory = std::getenv("TMPDIR");
  return directory == nullptr || *directory == '\0' ? "/tmp" : directory;
}

// An unnamed file in the temporary directory.
int UnnamedScratchFile() {
  return Calls().OpenAt(AT_FDCWD, TemporaryDirectory().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                        0600);
}

// The last part of a path.
// The first of base, base-2, base-3, ... that `take` can take (it returns
// false, with errno EEXIST, where the name is taken); "" when a hundred are.
template <typename Take> std::string FreeKeptName(const std::string &base, Take take) {
  constexpr int Tries = 100;
  for (int tried = 1; tried <= Tries; ++tried) {
    const std::string name = tried == 1 ? base : base + "-" + std::to_string(tried);
    if (take(name))
      return name;
    if (errno != EEXIST)
      ThrowLastError();
  }
  return "";
}

std::string LastPart(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
    // A write that takes nothing and names no error is a device that is
    // full.
    if (written == 0)
      throw InOutError(InOutNumberFor(ENOSPC));
    if (written == -1)
      throw InOutError(InOutNumberFor(WriteError(to, errno)));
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
      InTemporaryDirectory = true;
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

void SavedContent::CopyAll(int file) {
  Rewind(file);
  CopyRest(file, Copy);
  struct stat status {};
  Check(Calls().FileStatus(Copy, &status));
  SavedLength = status.st_size;
}

SavedContent::~SavedContent() { Calls().Close(Copy); }

void SavedContent::EmptyKeepingRoom(int file) const {
  Check(Calls().Truncate(file, 0));
  if (SavedLength > 0)
    Calls().Allocate(file, FALLOC_FL_KEEP_SIZE, 0, SavedLength);
}

void SavedContent::RestoreInto(int file) const {
  EmptyKeepingRoom(file);
  Rewind(file);
  Rewind(Copy);
  CopyRest(Copy, file);
  Check(Calls().Sync(file));
}

// An unnamed copy in the temporary directory takes a name there; one in
// memory is written out to a new file there. A name an earlier process of
// the same number left is passed over for the next free one.
std::string SavedContent::Keep(const std::string &fileName) const noexcept {
  try {
    const std::string base = TemporaryDirectory() + "/" + LastPart(fileName) + ".korvane-old-" +
                             std::to_string(::getpid());
    if (InTemporaryDirectory) {
      const std::string self = "/proc/self/fd/" + std::to_string(Copy);
      return FreeKeptName(base, [&](const std::string &name) {
        return Calls().LinkAt(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(),
                              AT_SYMLINK_FOLLOW) == 0;
      });
    }
    int kept = -1;
    const std::string name = FreeKeptName(base, [&](const std::string &candidate) {
      kept = Calls().OpenAt(AT_FDCWD, candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      return kept != -1;
    });
    if (name.empty())
      return "";
    try {
      Rewind(Copy);
      CopyRest(Copy, kept);
      Check(Calls().Sync(kept));
    } catch (...) {
      Calls().Close(kept);
      Calls().UnlinkAt(AT_FDCWD, name.c_str(), 0);
      return "";
    }
    Check(Calls().Close(kept));
    return name;
  } catch (...) {
    return "";
  }
}

} // namespace korvane
