// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

// The system calls of the file layer's table (see SystemCalls), each keeping
// the call's own contract: -1 (or a null pointer) and errno on failure.
#define KORVANE_SYSTEM_CALLS(X)                                                                    \
  X(Open, int, (const char *path, int flags, mode_t mode))                                         \
  X(OpenAt, int, (int directory, const char *path, int flags, mode_t mode))                        \
  X(Close, int, (int descriptor))                                                                  \
  X(Duplicate, int, (int descriptor))                                                              \
  X(DescriptorFlags, int, (int descriptor))                                                        \
  X(Write, ssize_t, (int descriptor, const void *buffer, size_t length))                           \
  X(ReadAt, ssize_t, (int descriptor, void *buffer, size_t length, off_t offset))                  \
  X(WriteAt, ssize_t, (int descriptor, const void *buffer, size_t length, off_t offset))           \
  X(FileStatus, int, (int descriptor, struct stat *status))                                        \
  X(StatusAt, int, (int directory, const char *path, struct stat *status, int flags))              \
  X(AccessAt, int, (int directory, const char *path, int mode, int flags))                         \
  X(ReadLinkAt, ssize_t, (int directory, const char *path, char *buffer, size_t size))             \
  X(ChangeMode, int, (int descriptor, mode_t mode))                                                \
  X(ChangeOwner, int, (int descriptor, uid_t owner, gid_t group))                                  \
  X(Truncate, int, (int descriptor, off_t length))                                                 \
  X(Sync, int, (int descriptor))                                                                   \
  X(StartWriteback, int, (int descriptor, off_t offset, off_t length, unsigned flags))             \
  X(LinkAt, int,                                                                                   \
    (int fromDirectory, const char *from, int toDirectory, const char *to, int flags))             \
  X(RenameAt, int,                                                                                 \
    (int fromDirectory, const char *from, int toDirectory, const char *to, unsigned flags))        \
  X(UnlinkAt, int, (int directory, const char *path, int flags))                                   \
  X(MakeDirectoryAt, int, (int directory, const char *path, mode_t mode))                          \
  X(RecordLock, int, (int descriptor, int command, struct flock *lock))                            \
  X(WholeLock, int, (int descriptor, int operation))                                               \
  X(ListAttributes, ssize_t, (int descriptor, char *list, size_t size))                            \
  X(GetAttribute, ssize_t, (int descriptor, const char *name, void *value, size_t size))           \
  X(SetAttribute, int,                                                                             \
    (int descriptor, const char *name, const void *value, size_t size, int flags))                 \
  X(RandomBytes, ssize_t, (void *buffer, size_t length, unsigned flags))                           \
  X(Poll, int, (struct pollfd * descriptors, nfds_t count, int milliseconds))                      \
  X(FileSystemStatus, int, (const char *path, struct statvfs *status))                             \
  X(OpenListing, DIR *, (int directory))                                                           \
  X(NextEntry, struct dirent *, (DIR * listing))                                                   \
  X(CloseListing, int, (DIR * listing))                                                            \
  X(ProcessAlive, int, (pid_t process))
