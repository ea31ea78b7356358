// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_steps.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

} // namespace

int OutputSteps::Descriptor(WriteWay way) const {
  if (way == WriteWay::Replace)
    return New->Descriptor();
  return way == WriteWay::InPlace ? Scratch : File;
}

// Devices and pipes are opened without blocking: a pipe without a reader
// fails at once instead of waiting for one. What was opened must be what
// the walk found there (a FIFO put in its place meanwhile is not). This
// process's own descriptor is written as it is, at its own offset and in its
// own mode.
void OutputSteps::OpenStream(const FileTarget &target) {
  if (target.Kind == TargetKind::OwnDescriptor) {
    File = Calls().Duplicate(target.Descriptor);
    Check("fcntl(F_DUPFD_CLOEXEC)", File);
    return;
  }
  const int following = target.ThroughProcess ? 0 : O_NOFOLLOW;
  File = Calls().OpenAt(target.Directory.Get(), target.Base.c_str(),
                        O_WRONLY | O_NONBLOCK | O_NOCTTY | following | O_CLOEXEC, 0);
  Check("openat", File);
  if (!SameFile(StatusOf(File), target.Status))
    throw InOutError(SharingViolation);
  if (!SharedByAll(target.Status) && !LockBothWays(File))
    throw InOutError(SharingViolation);
}

// Opened, in the directory the walk ended in, to be checked, locked and
// read; a file that may not be read can still be replaced. Writing in place
// needs no more of the directory than passing through it.
void OutputSteps::OpenOld(const FileTarget &target) {
  constexpr int Flags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
  const int directory = target.Directory.Get();
  File = Calls().OpenAt(directory, target.Base.c_str(), O_RDWR | Flags, 0);
  if (File == -1 && errno == EACCES && target.Mode == WriteMode::Replace)
    File = Calls().OpenAt(directory, target.Base.c_str(), O_WRONLY | Flags, 0);
  Check("openat", File);
  Claim(File, target.Status);
}

// The opened file's own count of names decides, not the one looked up
// before: a file system may tell a stale count right after a link is made.
bool OutputSteps::OldHasOtherNames() const { return StatusOf(File).st_nlink > 1; }

// A replacement lists, creates and syncs in the directory the walk ended
// in, which takes a descriptor opened for reading: opened through the walk's
// own, so it is that directory whatever was swapped on the way since.
bool OutputSteps::OpenReplacement(const FileTarget &target) {
  const bool old = target.Kind == TargetKind::Regular;
  if (old)
    OpenOld(target);
  Directory = Calls().OpenAt(target.Directory.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  Check("openat", Directory, ".");
  New.emplace(Directory);
  if (!old || (!OldHasOtherNames() && New->TakeAttributesOf(File, target.Status)))
    return true;
  New.reset();
  Calls().Close(File);
  File = -1;
  return false;
}

// The old file is opened and locked now, and left as it is until the commit.
void OutputSteps::OpenInPlace(const FileTarget &target) {
  if (File == -1)
    OpenOld(target);
  Scratch = UnnamedScratchFile();
}

// The old bytes are in the journal, synced, before the first one changes; a
// failure during the copy, or one that keeps the journal from going after
// it, puts them back from it at once (where even that fails, the journal
// stays for the next start).
void OutputSteps::CommitInPlace(const FileTarget &target) {
  const struct stat written = StatusOf(Scratch);
  RollbackJournal journal(File, AbsolutePath(target));
  try {
    CopyOver(Scratch, 0, File, static_cast<std::uint64_t>(written.st_size));
    journal.Unlink();
  } catch (const InOutError &) {
    journal.PutBack(File);
    journal.Unlink();
    journal.SyncDirectory();
    throw;
  }
  journal.SyncDirectory();
}

// What stands at the name just before the replacement takes it: nothing,
// the old file (still writable), or a file another program put there during
// the run, checked as an old file is (not read-only, not locked, now locked
// by Korvane). Something that is not a regular file there is refused, and
// so is another user's file in a shared directory, which this user may not
// open there.
std::optional<struct stat> OutputSteps::ClaimNameNow(const FileTarget &target) {
  struct stat now {};
  if (Calls().StatusAt(Directory, target.Base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == -1) {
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
  const struct stat directory = StatusOf(Directory);
  if (SharedDirectoryProtects(now, directory))
    throw InOutError(FileAccessDenied);
  if (Newcomer != -1)
    Calls().Close(Newcomer);
  Newcomer = Calls().OpenAt(Directory, target.Base.c_str(),
                            O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0);
  Check("openat", Newcomer);
  Claim(Newcomer, now);
  return now;
}

// Claims the name and gives it to the replacement, again when the name
// changed between the two; a name that keeps changing is refused as a file
// another program holds.
void OutputSteps::CommitReplacement(const FileTarget &target) {
  constexpr int ClaimTries = 10;
  const struct stat *old = target.Kind == TargetKind::Regular ? &target.Status : nullptr;
  for (int tried = 1;; ++tried) {
    const std::optional<struct stat> claimed = ClaimNameNow(target);
    if (New->Commit(target.Base, old, claimed ? &*claimed : nullptr))
      return;
    if (tried == ClaimTries)
      throw InOutError(SharingViolation);
  }
}

void OutputSteps::Write(WriteWay way, const char *bytes, std::size_t length, WriteWaiter *waiter) {
  const bool stream = way == WriteWay::Stream;
  const int descriptor = Descriptor(way);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t written =
        Uninterrupted([&] { return Calls().Write(descriptor, bytes + done, length - done); },
                      [&] {
                        if (stream)
                          WaitForReader(way, false, waiter);
                      });
    if (written > 0)
      done += static_cast<std::size_t>(written);
    else if (written == 0)
      throw CallFailure("write", ENOSPC); // takes nothing, names no error: full
    else if (stream && errno == EAGAIN)
      WaitForReader(way, true, waiter);
    else
      throw CallFailure("write", WriteError(descriptor, errno));
  }
  if (stream)
    return;
  Check("sync_file_range",
        Calls().StartWriteback(descriptor, static_cast<off_t>(Written), static_cast<off_t>(length),
                               SYNC_FILE_RANGE_WRITE));
  Written += length;
}

// A stream's reader is slow: waits for room (after EAGAIN) or only tells
// the waiter (after a signal interrupted the write), who may end the run.
void OutputSteps::WaitForReader(WriteWay way, bool notReady, WriteWaiter *waiter) const {
  if (notReady) {
    pollfd ready{Descriptor(way), POLLOUT, 0};
    Calls().Poll(&ready, 1, WriteWaiter::SliceMilliseconds);
  }
  if (waiter != nullptr)
    waiter->StillWaiting();
}

bool OutputSteps::Untouched(WriteWay way, const FileTarget &target, std::uint64_t length) const {
  const struct stat written = StatusOf(Descriptor(way));
  const bool untouched = static_cast<std::uint64_t>(written.st_size) == length;
  if (way == WriteWay::Replace)
    return untouched && New->StillNamed();
  return untouched && StillNamed(File, target.Directory.Get(), target.Base.c_str());
}

void OutputSteps::Sync(WriteWay way, const FileTarget &) {
  if (way == WriteWay::Replace)
    New->Sync();
  else
    Check("fsync", Calls().Sync(Scratch));
}

void OutputSteps::Publish(WriteWay way, const FileTarget &target) {
  if (way == WriteWay::Replace)
    CommitReplacement(target);
  else
    CommitInPlace(target);
}

void OutputSteps::CloseCommitted(WriteWay way) {
  const int file = File;
  File = -1;
  CloseAll();
  if (way != WriteWay::Replace)
    Check("close", Calls().Close(file));
  else if (file != -1)
    Calls().Close(file);
}

void OutputSteps::Discard(WriteWay, const FileTarget &) {
  if (File != -1)
    Calls().Close(File);
  File = -1;
  CloseAll();
}

void OutputSteps::CloseAll() noexcept {
  New.reset();
  if (Scratch != -1)
    Calls().Close(Scratch);
  Scratch = -1;
  if (Newcomer != -1)
    Calls().Close(Newcomer);
  Newcomer = -1;
  if (Directory != -1)
    Calls().Close(Directory);
  Directory = -1;
}

} // namespace korvane
