// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/child_process.h"

namespace korvane::testing {
namespace {

bool TakeLock(int descriptor, LockKind kind) {
  struct flock lock {};
  lock.l_whence = SEEK_SET;
  switch (kind) {
  case LockKind::FlockShared:
    return flock(descriptor, LOCK_SH | LOCK_NB) == 0;
  case LockKind::FlockExclusive:
    return flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  case LockKind::PosixRead:
  case LockKind::OfdRead:
    lock.l_type = F_RDLCK;
    break;
  case LockKind::PosixWrite:
  case LockKind::OfdWrite:
    lock.l_type = F_WRLCK;
    break;
  }
  const bool ofd = kind == LockKind::OfdRead || kind == LockKind::OfdWrite;
  return fcntl(descriptor, ofd ? F_OFD_SETLK : F_SETLK, &lock) == 0;
}

} // namespace

std::string LockName(LockKind kind) {
  constexpr const char *Names[] = {"flock shared", "flock exclusive", "POSIX read",
                                   "POSIX write",  "OFD read",        "OFD write"};
  return Names[static_cast<int>(kind)];
}

LockHolder::LockHolder(const char *name, LockKind kind) {
  int ready[2];
  int release[2];
  if (pipe(ready) != 0 || pipe(release) != 0)
    return;
  Child = fork();
  if (Child == 0) {
    const char state = TakeLock(open(name, O_RDWR), kind) ? 'y' : 'n';
    (void)!write(ready[1], &state, 1);
    char ignored;
    (void)!read(release[0], &ignored, 1);
    _exit(0);
  }
  char state = 0;
  Held = read(ready[0], &state, 1) == 1 && state == 'y';
  Release = release[1];
  for (const int descriptor : {ready[0], ready[1], release[0]})
    close(descriptor);
}

LockHolder::~LockHolder() {
  (void)!write(Release, "x", 1);
  close(Release);
  if (Child > 0)
    WaitForExit(Child);
}

bool AnotherProcessCanLock(const char *name, LockKind kind) {
  const pid_t child = fork();
  if (child == 0)
    _exit(TakeLock(open(name, O_RDWR), kind) ? 0 : 1);
  return WaitForExit(child) == ExitStatus::Exited(0);
}

} // namespace korvane::testing
