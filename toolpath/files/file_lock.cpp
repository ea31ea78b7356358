// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

#include "files/call_check.h"

namespace korvane {
namespace {

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

bool HeldElsewhere(int error) { return error == EAGAIN || error == EACCES || error == EWOULDBLOCK; }

// A file system without locks of that kind (some network and device file
// systems) leaves the file unlocked; the write goes ahead as it would there
// for any program.
bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// The same for a record lock, and a kernel that does not know the
// descriptor's own record locks (EINVAL for the command, before Linux 3.15).
bool RecordLocksUnsupported(int error) { return LocksUnsupported(error) || error == EINVAL; }

// Takes the BSD lock; false when another program holds one.
bool TakeFlock(int descriptor) {
  if (Uninterrupted([descriptor] { return Calls().WholeLock(descriptor, LOCK_EX | LOCK_NB); }) ==
      -1) {
    if (HeldElsewhere(errno))
      return false;
    if (!LocksUnsupported(errno))
      ThrowLastError("flock");
  }
  return true;
}

} // namespace

bool LockBothWays(int descriptor) {
  struct flock lock = WholeFile(F_WRLCK);
  if (Calls().RecordLock(descriptor, F_OFD_SETLK, &lock) == -1) {
    if (HeldElsewhere(errno))
      return false;
    if (!RecordLocksUnsupported(errno))
      ThrowLastError("fcntl(F_OFD_SETLK)");
  }
  return TakeFlock(descriptor);
}

bool NobodyHoldsALock(int descriptor) {
  struct flock lock = WholeFile(F_WRLCK);
  if (Calls().RecordLock(descriptor, F_OFD_GETLK, &lock) == -1 || lock.l_type != F_UNLCK)
    return false;
  return TakeFlock(descriptor);
}

} // namespace korvane
