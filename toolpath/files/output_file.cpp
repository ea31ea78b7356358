// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_file.h"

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
#include "files/unfinished_files.h"

namespace korvane {
namespace {

// Checks a regular file Korvane is about to write over: still the file that
// was looked at, not read-only, not locked by another program, and now
// locked by Korvane.
void Claim(int file, const struct stat &expected) {
  struct stat status {};
  Check("fstat", Calls().FileStatus(file, &status));
  if (!SameFile(status, expected))
    throw InOutError(SharingViolation);
  if (MarkedReadOnly(status))
    throw InOutError(FileAccessDenied);
  if (!LockBothWays(file))
    throw InOutError(SharingViolation);
}

bool StillTheOneLookedAt(int file, const struct stat &expected) {
  struct stat status {};
  Check("fstat", Calls().FileStatus(file, &status));
  return SameFile(status, expected);
}

// The kernel's memory devices (/dev/null, /dev/zero, /dev/full, ...) take
// any number of writers at once and keep nothing: a lock on one would only
// make runs that write there at the same time refuse each other.
bool SharedByAll(const struct stat &status) {
  return S_ISCHR(status.st_mode) && major(status.st_rdev) == 1;
}

} // namespace

OutputFile::OutputFile(const char *name) : Target(LocateTarget(name)) {
  try {
    if (Target.Kind == TargetKind::OwnDescriptor || Target.Kind == TargetKind::Special)
      OpenStream();
    else if (Target.Kind == TargetKind::New || Target.Mode == WriteMode::Replace)
      Replace();
    else
      WriteInPlace();
  } catch (...) {
    AbandonQuietly();
    throw;
  }
  RegisterUnfinished(this);
}

OutputFile::~OutputFile() {
  if (Now == Stage::Writing)
    AbandonQuietly();
  ForgetUnfinished(this);
}

int OutputFile::Descriptor() const {
  if (Way == WriteWay::Replace)
    return New->Descriptor();
  return Way == WriteWay::InPlace ? Scratch : File;
}

// Devices and pipes are opened without blocking: a pipe without a reader
// fails at once instead of waiting for one. What was opened must be what
// the walk found there (a FIFO put in its place meanwhile is not). This
// process's own descriptor is written as it is, at its own offset and in its
// own mode.
void OutputFile::OpenStream() {
  Way = WriteWay::Stream;
  if (Target.Kind == TargetKind::OwnDescriptor) {
    File = Calls().Duplicate(Target.Descriptor);
    Check("fcntl(F_DUPFD_CLOEXEC)", File);
    return;
  }
  const int following = Target.ThroughProcess ? 0 : O_NOFOLLOW;
  File = Calls().OpenAt(Target.Directory.Get(), Target.Base.c_str(),
                        O_WRONLY | O_NONBLOCK | O_NOCTTY | following | O_CLOEXEC, 0);
  Check("openat", File);
  if (!StillTheOneLookedAt(File, Target.Status))
    throw InOutError(SharingViolation);
  if (!SharedByAll(Target.Status) && !LockBothWays(File))
    throw InOutError(SharingViolation);
}

// A replacement lists, creates and syncs in the directory the walk ended
// in, which takes a descriptor opened for reading: opened through the walk's
// own, so it is that directory whatever was swapped on the way since.
void OutputFile::OpenDirectory() {
  Directory = Calls().OpenAt(Target.Directory.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  Check("openat", Directory, ".");
}

// Opened, in the directory the walk ended in, to be checked, locked and
// read; a file that may not be read can still be replaced. Writing in place
// needs no more of the directory than passing through it.
void OutputFile::OpenOld() {
  constexpr int Flags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
  const int directory = Target.Directory.Get();
  File = Calls().OpenAt(directory, Target.Base.c_str(), O_RDWR | Flags, 0);
  if (File == -1 && errno == EACCES && Target.Mode == WriteMode::Replace)
    File = Calls().OpenAt(directory, Target.Base.c_str(), O_WRONLY | Flags, 0);
  Check("openat", File);
  Claim(File, Target.Status);
}

// The opened file's own count of names decides, not the one looked up
// before: a file system may tell a stale count right after a link is made.
bool OutputFile::OldHasOtherNames() const {
  struct stat opened {};
  Check("fstat", Calls().FileStatus(File, &opened));
  return opened.st_nlink > 1;
}

// A replacement that cannot take the old file's owner, group or attributes,
// or whose old file has other names after all, gives way, before any byte
// is written, to writing in place.
void OutputFile::Replace() {
  Way = WriteWay::Replace;
  if (Target.Kind == TargetKind::Regular)
    OpenOld();
  OpenDirectory();
  New.emplace(Directory);
  if (Target.Kind == TargetKind::Regular &&
      (OldHasOtherNames() || !New->TakeAttributesOf(File, Target.Status))) {
    New.reset();
    Calls().Close(File);
    File = -1;
    Target.Mode = WriteMode::InPlace;
    WriteInPlace();
  }
}

// The old file is opened and locked now, and left as it is until the commit.
void OutputFile::WriteInPlace() {
  Way = WriteWay::InPlace;
  if (File == -1)
    OpenOld();
  Scratch = UnnamedScratchFile();
}

// The file's path from the root, as the journal finds it again: where the
// directory the walk holds stands now, as the kernel names it.
std::string OutputFile::AbsolutePath() const {
  const std::string held = "/proc/self/fd/" + std::to_string(Target.Directory.Get());
  char directory[PATH_MAX];
  const ssize_t length = Calls().ReadLinkAt(AT_FDCWD, held.c_str(), directory, sizeof directory);
  Check("readlinkat", length, held);
  if (static_cast<std::size_t>(length) == sizeof directory)
    throw CallFailure("readlinkat", ENAMETOOLONG, held);
  const std::string path(directory, static_cast<std::size_t>(length));
  return (path == "/" ? "" : path) + "/" + Target.Base;
}

// The old bytes are in the journal, synced, before the first one changes; a
// failure during the copy, or one that keeps the journal from going after
// it, puts them back from it at once (where even that fails, the journal
// stays for the next start).
void OutputFile::CommitInPlace() {
  struct stat written {};
  Check("fstat", Calls().FileStatus(Scratch, &written));
  RollbackJournal journal(File, AbsolutePath());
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
std::optional<struct stat> OutputFile::ClaimNameNow() {
  struct stat now {};
  if (Calls().StatusAt(Directory, Target.Base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == -1) {
    if (errno == ENOENT)
      return std::nullopt;
    ThrowLastError("fstatat");
  }
  if (Target.Kind == TargetKind::Regular && SameFile(now, Target.Status)) {
    if (MarkedReadOnly(now))
      throw InOutError(FileAccessDenied);
    return now;
  }
  if (!S_ISREG(now.st_mode))
    throw InOutError(SharingViolation);
  struct stat directory {};
  Check("fstat", Calls().FileStatus(Directory, &directory));
  if (SharedDirectoryProtects(now, directory))
    throw InOutError(FileAccessDenied);
  if (Newcomer != -1)
    Calls().Close(Newcomer);
  Newcomer = Calls().OpenAt(Directory, Target.Base.c_str(),
                            O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0);
  Check("openat", Newcomer);
  Claim(Newcomer, now);
  return now;
}

// Claims the name and gives it to the replacement, again when the name
// changed between the two; a name that keeps changing is refused as a file
// another program holds.
void OutputFile::CommitReplacement() {
  constexpr int ClaimTries = 10;
  const struct stat *old = Target.Kind == TargetKind::Regular ? &Target.Status : nullptr;
  for (int tried = 1;; ++tried) {
    const std::optional<struct stat> claimed = ClaimNameNow();
    if (New->Commit(Target.Base, old, claimed ? &*claimed : nullptr))
      return;
    if (tried == ClaimTries)
      throw InOutError(SharingViolation);
  }
}

void OutputFile::WriteNow(const char *bytes, std::size_t length, WriteWaiter *waiter) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t written =
        Uninterrupted([&] { return Calls().Write(Descriptor(), bytes + done, length - done); },
                      [&] {
                        if (IsStream())
                          WaitForReader(false, waiter);
                      });
    if (written > 0)
      done += static_cast<std::size_t>(written);
    else if (written == 0)
      throw CallFailure("write", ENOSPC); // takes nothing, names no error: full
    else if (IsStream() && errno == EAGAIN)
      WaitForReader(true, waiter);
    else
      throw CallFailure("write", WriteError(Descriptor(), errno));
  }
  if (IsStream())
    return;
  Check("sync_file_range", Calls().StartWriteback(Descriptor(), static_cast<off_t>(Written),
                                                  static_cast<off_t>(length),
                                                  SYNC_FILE_RANGE_WRITE));
  Written += length;
}

// A stream's reader is slow: waits for room (after EAGAIN) or only tells
// the waiter (after a signal interrupted the write), who may end the run.
void OutputFile::WaitForReader(bool notReady, WriteWaiter *waiter) const {
  if (notReady) {
    pollfd ready{Descriptor(), POLLOUT, 0};
    Calls().Poll(&ready, 1, WriteWaiter::SliceMilliseconds);
  }
  if (waiter != nullptr)
    waiter->StillWaiting();
}

void OutputFile::CheckUntouched(std::uint64_t length) const {
  if (Way == WriteWay::Stream)
    return;
  struct stat written {};
  Check("fstat", Calls().FileStatus(Descriptor(), &written));
  bool untouched = static_cast<std::uint64_t>(written.st_size) == length;
  if (Way == WriteWay::Replace)
    untouched = untouched && New->StillNamed();
  else
    untouched = untouched && StillNamed(File, Target.Directory.Get(), Target.Base.c_str());
  if (!untouched)
    throw InOutError(SharingViolation);
}

// An error after the new bytes reached the disk (closing, or syncing the
// directory after the rename) is still reported, though the new file is then
// whole under its name.
void OutputFile::Commit(WriteWaiter *lastChance) {
  if (Way == WriteWay::Replace)
    New->Sync();
  else if (Way == WriteWay::InPlace)
    Check("fsync", Calls().Sync(Scratch));
  if (Way != WriteWay::Stream && lastChance != nullptr)
    lastChance->StillWaiting();
  if (Way == WriteWay::Replace)
    CommitReplacement();
  else if (Way == WriteWay::InPlace)
    CommitInPlace();
  Now = Stage::Committed;
  ForgetUnfinished(this);
  const int file = File;
  File = -1;
  CloseAll();
  if (Way != WriteWay::Replace)
    Check("close", Calls().Close(file));
  else if (file != -1)
    Calls().Close(file);
}

void OutputFile::Abandon() {
  if (Now != Stage::Writing)
    return;
  Now = Stage::Abandoned;
  ForgetUnfinished(this);
  if (File != -1)
    Calls().Close(File);
  File = -1;
  CloseAll();
}

void OutputFile::AbandonQuietly() noexcept {
  try {
    Abandon();
  } catch (...) {
    // Nothing more can be done or said on this ending.
  }
}

void OutputFile::CloseAll() noexcept {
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
