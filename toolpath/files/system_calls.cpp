// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/system_calls.h"

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace korvane {
namespace {

const SystemCalls Library{
    [](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int directory, const char *path, int flags, mode_t mode) {
      return ::openat(directory, path, flags, mode);
    },
    ::memfd_create,
    ::close,
    [](int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0); },
    ::read,
    ::write,
    ::lseek,
    ::fstat,
    ::fstatat,
    ::faccessat,
    ::readlinkat,
    ::fchmod,
    ::fchown,
    ::ftruncate,
    ::fallocate,
    ::fsync,
    ::sync_file_range,
    ::linkat,
    ::renameat,
    ::unlinkat,
    [](int descriptor, int command, struct flock *lock) {
      return ::fcntl(descriptor, command, lock);
    },
    ::flock,
    ::flistxattr,
    ::fgetxattr,
    ::fsetxattr,
    ::getrandom,
    ::poll,
    ::statvfs,
    [](int directory) {
      const int listed = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
      DIR *listing = listed == -1 ? nullptr : ::fdopendir(listed);
      if (listing == nullptr && listed != -1)
        ::close(listed);
      return listing;
    },
    ::readdir,
    ::closedir,
    [](pid_t process) { return ::kill(process, 0); },
};

SystemCalls InUse = Library;

} // namespace

const SystemCalls &LibraryCalls() { return Library; }

const SystemCalls &Calls() { return InUse; }

SystemCalls ReplaceSystemCalls(const SystemCalls &calls) {
  const SystemCalls previous = InUse;
  InUse = calls;
  return previous;
}

} // namespace korvane
