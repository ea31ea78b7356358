// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/system_calls.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace korvane {
namespace {

// Each entry by its name, so that two of the same type cannot swap places.
const SystemCalls Library{
    .Open = [](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .OpenAt = [](int directory, const char *path, int flags,
                 mode_t mode) { return ::openat(directory, path, flags, mode); },
    .Close = ::close,
    .Duplicate = [](int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0); },
    .DescriptorFlags = [](int descriptor) { return ::fcntl(descriptor, F_GETFD); },
    .Write = ::write,
    .ReadAt = ::pread,
    .WriteAt = ::pwrite,
    .FileStatus = ::fstat,
    .StatusAt = ::fstatat,
    .AccessAt = ::faccessat,
    .ReadLinkAt = ::readlinkat,
    .ChangeMode = ::fchmod,
    .ChangeOwner = ::fchown,
    .Truncate = ::ftruncate,
    .Sync = ::fsync,
    .StartWriteback = ::sync_file_range,
    .LinkAt = ::linkat,
    .RenameAt = ::renameat2,
    .UnlinkAt = ::unlinkat,
    .MakeDirectoryAt = ::mkdirat,
    .RecordLock = [](int descriptor, int command,
                     struct flock *lock) { return ::fcntl(descriptor, command, lock); },
    .WholeLock = ::flock,
    .ListAttributes = ::flistxattr,
    .GetAttribute = ::fgetxattr,
    .SetAttribute = ::fsetxattr,
    .RandomBytes = ::getrandom,
    .Poll = ::poll,
    .FileSystemStatus = ::statvfs,
    .OpenListing =
        [](int directory) {
          const int listed = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
          DIR *listing = listed == -1 ? nullptr : ::fdopendir(listed);
          if (listing == nullptr && listed != -1)
            ::close(listed);
          return listing;
        },
    .NextEntry = ::readdir,
    .CloseListing = ::closedir,
    .ProcessAlive = [](pid_t process) { return ::kill(process, 0); },
};

} // namespace

const SystemCalls &LibraryCalls() { return Library; }

} // namespace korvane
