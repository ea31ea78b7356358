// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/stat.h>
#include <utility>

#include "files/system_calls.h"
#include "files/write_way.h"

namespace korvane {

// What stands at a name: one of this process's own open descriptors (a name
// through /dev/stdout, /dev/fd or /proc/self/fd), something that is not a
// regular file (a device, a pipe, a socket, a directory; also behind another
// process's descriptor), nothing yet, or a regular file.
enum class TargetKind { OwnDescriptor, Special, New, Regular };

// An open descriptor that its holder closes (-1: none).
class HeldDescriptor {
public:
  HeldDescriptor() = default;
  explicit HeldDescriptor(int descriptor) : Descriptor(descriptor) {}
  HeldDescriptor(HeldDescriptor &&other) noexcept
      : Descriptor(std::exchange(other.Descriptor, -1)) {}
  HeldDescriptor &operator=(HeldDescriptor &&other) noexcept {
    std::swap(Descriptor, other.Descriptor);
    return *this;
  }
  ~HeldDescriptor() {
    if (Descriptor != -1)
      Calls().Close(Descriptor);
  }

  int Get() const { return Descriptor; }
  // Gives the descriptor up to the caller, who closes it.
  int Release() { return std::exchange(Descriptor, -1); }

private:
  int Descriptor = -1;
};

// Where a file of a given name is really written: the directory the walk
// along the name ended in (held open, O_PATH) and the last part there, and
// what stands at that part now. Every later step is taken relative to that
// descriptor, never by the name again.
struct FileTarget {
  TargetKind Kind = TargetKind::New;
  // OwnDescriptor: this process's descriptor of that number.
  int Descriptor = -1;
  HeldDescriptor Directory;
  std::string Base;
  struct stat Status {};
  WriteWay Way = WriteWay::Replace;
  // Something not a regular file behind another process's descriptor: the
  // directory is that process's descriptor directory in /proc and the part
  // its number, which only the kernel can follow.
  bool ThroughProcess = false;
};

// Walks the name part by part on descriptors, following its symbolic links
// as the kernel would for this user (a link stays a link; the file it leads
// to is the one written, up to 40 links), without changing anything. A link
// in a world-writable sticky directory is followed only when it is this
// user's or the directory owner's, and a FIFO or regular file found there
// at the end only when it is one of theirs ("File access denied"); another
// process's descriptor (/proc/<process>/fd/<number>) only when that process
// is this user's in every one of its user ids. A regular file is written in
// place where a replacement could not take its name as it is: a directory
// this user may not write, a file of more than one hard link, an owner or
// group this user may not give the new file. Only "does not exist" at the
// last part counts as absent; every other failure and an empty name throw
// InOutError.
FileTarget LocateTarget(const char *name);

// Whether what stands in a directory is another user's in a directory
// shared as /tmp is (sticky and writable by all), where this user may
// neither follow it (a link) nor open it (a FIFO or a regular file): owned
// neither by this user nor by the directory's owner.
bool SharedDirectoryProtects(const struct stat &entry, const struct stat &directory);

} // namespace korvane
