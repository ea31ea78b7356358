// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

#include "files/in_out_error.h"
#include "files/system_calls.h"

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
  while (Calls().WholeLock(descriptor, LOCK_EX | LOCK_NB) == -1) {
    if (HeldElsewhere(errno))
      return false;
    if (LocksUnsupported(errno))
      return true;
    if (errno != EINTR)
      throw InOutError(InOutNumberFor(errno));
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
      throw InOutError(InOutNumberFor(errno));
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
