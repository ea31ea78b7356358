// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_file.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/file_lock.h"
#include "files/in_out_error.h"
#include "files/rollback_journal.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

// Checks a regular file Korvane is about to write over: still the file that
// was looked at, not read-only, not locked by another program, and now
// locked by Korvane.
void Claim(int file, const struct stat &expected) {
  const struct stat status = StatusOf(file);
  if (!SameFile(status, expected))
    throw InOutError(SharingViolation);
  if (MarkedReadOnly(status))
    throw InOutError(FileAccessDenied);
  if (!LockBothWays(file))
    throw InOutError(SharingViolation);
}

// The kernel's memory devices (/dev/null, /dev/zero, /dev/full, ...) take
// any number of writers at once and keep nothing: a lock on one would only
// make runs that write there at the same time refuse each other.
bool SharedByAll(const struct stat &status) {
  return S_ISCHR(status.st_mode) && major(status.st_rdev) == 1;
}

// The file's path from the root, as the journal finds it again: where the
// directory the walk holds stands now, as the kernel names it.
std::string AbsolutePath(const FileTarget &target) {
  const std::string held = "/proc/self/fd/" + std::to_string(target.Directory.Get());
  char directory[PATH_MAX];
  const ssize_t length = Calls().ReadLinkAt(AT_FDCWD, held.c_str(), directory, sizeof directory);
  Check("readlinkat", length, held);
  if (static_cast<std::size_t>(length) == sizeof directory)
    throw CallFailure("readlinkat", ENAMETOOLONG, held);
  const std::string path(directory, static_cast<std::size_t>(length));
  return (path == "/" ? "" : path) + "/" + target.Base;
}

// The opened file's own count of names decides, not the one looked up
// before: a file system may tell a stale count right after a link is made.
bool HasOtherNames(int file) { return StatusOf(file).st_nlink > 1; }

// The descriptor the bytes go to.
int Descriptor(const OutputHandles &held, WriteWay way) {
  if (way == WriteWay::Replace)
    return held.New->Descriptor();
  return way == WriteWay::InPlace ? held.Scratch : held.File;
}

// Opened, in the directory the walk ended in, to be checked, locked and
// read; a file that may not be read can still be replaced. Writing in place
// needs no more of the directory than passing through it.
void OpenOld(int &file, const FileTarget &target) {
  constexpr int Flags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
  const int directory = target.Directory.Get();
  file = Calls().OpenAt(directory, target.Base.c_str(), O_RDWR | Flags, 0);
  if (file == -1 && errno == EACCES && target.Way == WriteWay::Replace)
    file = Calls().OpenAt(directory, target.Base.c_str(), O_WRONLY | Flags, 0);
  Check("openat", file);
  Claim(file, target.Status);
}

// What stands at the name just before the replacement takes it: nothing,
// the old file (still writable), or a file another program put there during
// the run, checked as an old file is (not read-only, not locked, now locked
// by Korvane). Something that is not a regular file there is refused, and
// so is another user's file in a shared directory, which this user may not
// open there.
std::optional<struct stat> ClaimNameNow(OutputHandles &held, const FileTarget &target) {
  struct stat now {};
  if (Calls().StatusAt(held.Directory, target.Base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == -1) {
    if (errno == ENOENT)
      return std::nullopt;
    ThrowLastError("fstatat");
  }
  if (target.Kind == TargetKind::Regular && SameFile(now, target.Status)) {
    if (MarkedReadOnly(now))
      throw InOutError(FileAccessDenied);
    return now;
  }
  if (!S_ISREG(now.st_mode))
    throw InOutError(SharingViolation);
  const struct stat directory = StatusOf(held.Directory);
  if (SharedDirectoryProtects(now, directory))
    throw InOutError(FileAccessDenied);
  if (held.Newcomer != -1)
    Calls().Close(held.Newcomer);
  held.Newcomer = Calls().OpenAt(held.Directory, target.Base.c_str(),
                                 O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0);
  Check("openat", held.Newcomer);
  Claim(held.Newcomer, now);
  return now;
}

// Claims the name and gives it to the replacement, again when the name
// changed between the two; a name that keeps changing is refused as a file
// another program holds.
void CommitReplacement(OutputHandles &held, const FileTarget &target) {
  constexpr int ClaimTries = 10;
  const struct stat *old = target.Kind == TargetKind::Regular ? &target.Status : nullptr;
  for (int tried = 1;; ++tried) {
    const std::optional<struct stat> claimed = ClaimNameNow(held, target);
    if (held.New->Commit(target.Base, old, claimed ? &*claimed : nullptr))
      return;
    if (tried == ClaimTries)
      throw InOutError(SharingViolation);
  }
}

// The old bytes are in the journal, synced, before the first one changes; a
// failure during the copy, or one that keeps the journal from going after
// it, puts them back from it at once (where even that fails, the journal
// stays for the next start).
void CommitInPlace(const OutputHandles &held, const FileTarget &target) {
  const struct stat written = StatusOf(held.Scratch);
  RollbackJournal journal(held.File, AbsolutePath(target), held.Scratch);
  try {
    CopyOver(held.Scratch, 0, held.File, static_cast<std::uint64_t>(written.st_size));
    journal.Unlink();
  } catch (const InOutError &) {
    journal.PutBack(held.File);
    journal.Unlink();
    journal.SyncDirectory();
    throw;
  }
  journal.SyncDirectory();
}

// A stream's reader is slow: waits for room (after EAGAIN) or only tells
// the waiter (after a signal interrupted the write), who may end the run.
void WaitForReader(int stream, bool notReady, WriteWaiter *waiter) {
  if (notReady) {
    pollfd ready{stream, POLLOUT, 0};
    Calls().Poll(&ready, 1, WriteWaiter::SliceMilliseconds);
  }
  if (waiter != nullptr)
    waiter->StillWaiting();
}

void CloseAll(OutputHandles &held) noexcept {
  held.New.reset();
  for (int *descriptor : {&held.Scratch, &held.Newcomer, &held.Directory})
    if (*descriptor != -1)
      Calls().Close(std::exchange(*descriptor, -1));
}

} // namespace

// Devices and pipes are opened without blocking: a pipe without a reader
// fails at once instead of waiting for one. What was opened must be what
// the walk found there (a FIFO put in its place meanwhile is not). This
// process's own descriptor is written as it is, at its own offset and in its
// own mode.
void OutputFile::OpenStream() {
  if (Target.Kind == TargetKind::OwnDescriptor) {
    Held.File = Calls().Duplicate(Target.Descriptor);
    Check("fcntl(F_DUPFD_CLOEXEC)", Held.File);
    return;
  }
  const int following = Target.ThroughProcess ? 0 : O_NOFOLLOW;
  Held.File = Calls().OpenAt(Target.Directory.Get(), Target.Base.c_str(),
                             O_WRONLY | O_NONBLOCK | O_NOCTTY | following | O_CLOEXEC, 0);
  Check("openat", Held.File);
  if (!SameFile(StatusOf(Held.File), Target.Status))
    throw InOutError(SharingViolation);
  if (!SharedByAll(Target.Status) && !LockBothWays(Held.File))
    throw InOutError(SharingViolation);
}

// A replacement lists, creates and syncs in the directory the walk ended
// in, which takes a descriptor opened for reading: opened through the walk's
// own, so it is that directory whatever was swapped on the way since. It
// cannot be made as the old file is where it may not take the old file's
// owner, group or attributes, or where the old file has other names after
// all.
bool OutputFile::OpenReplacement() {
  const bool old = Target.Kind == TargetKind::Regular;
  if (old)
    OpenOld(Held.File, Target);
  Held.Directory =
      Calls().OpenAt(Target.Directory.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  Check("openat", Held.Directory, ".");
  Held.New.emplace(Held.Directory);
  if (!old || (!HasOtherNames(Held.File) && Held.New->TakeAttributesOf(Held.File, Target.Status)))
    return true;
  Held.New.reset();
  Calls().Close(std::exchange(Held.File, -1));
  return false;
}

// The old file is opened and locked now, and left as it is until the commit.
void OutputFile::OpenInPlace() {
  if (Held.File == -1)
    OpenOld(Held.File, Target);
  Held.Scratch = UnnamedScratchFile();
}

// A stream's slow reader is waited for, and the waiter told of every wait
// (see WriteWaiter); a regular file's bytes are sent on towards the disk at
// once, so that the sync that ends the file finds little left to do.
void OutputFile::WriteNow(const char *bytes, std::size_t length, WriteWaiter *waiter) {
  const bool stream = Target.Way == WriteWay::Stream;
  const int descriptor = Descriptor(Held, Target.Way);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t written =
        Uninterrupted([&] { return Calls().Write(descriptor, bytes + done, length - done); },
                      [&] {
                        if (stream)
                          WaitForReader(descriptor, false, waiter);
                      });
    if (written > 0)
      done += static_cast<std::size_t>(written);
    else if (written == 0)
      throw CallFailure("write", ENOSPC); // takes nothing, names no error: full
    else if (stream && errno == EAGAIN)
      WaitForReader(descriptor, true, waiter);
    else
      throw CallFailure("write", WriteError(descriptor, errno));
  }
  if (stream)
    return;
  Check("sync_file_range",
        Calls().StartWriteback(descriptor, static_cast<off_t>(Held.Written),
                               static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE));
  Held.Written += length;
}

bool OutputFile::Untouched(std::uint64_t length) const {
  const struct stat written = StatusOf(Descriptor(Held, Target.Way));
  const bool untouched = static_cast<std::uint64_t>(written.st_size) == length;
  if (Target.Way == WriteWay::Replace)
    return untouched && Held.New->StillNamed();
  return untouched && StillNamed(Held.File, Target.Directory.Get(), Target.Base.c_str());
}

void OutputFile::Sync() {
  if (Target.Way == WriteWay::Replace)
    Held.New->Sync();
  else
    Check("fsync", Calls().Sync(Held.Scratch));
}

void OutputFile::Publish() {
  if (Target.Way == WriteWay::Replace)
    CommitReplacement(Held, Target);
  else
    CommitInPlace(Held, Target);
}

void OutputFile::CloseCommitted() {
  const int file = std::exchange(Held.File, -1);
  CloseAll(Held);
  if (Target.Way != WriteWay::Replace)
    Check("close", Calls().Close(file));
  else if (file != -1)
    Calls().Close(file);
}

void OutputFile::Discard() {
  if (Held.File != -1)
    Calls().Close(std::exchange(Held.File, -1));
  CloseAll(Held);
}

} // namespace korvane
