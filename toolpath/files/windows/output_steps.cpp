// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_file.h"

#include <chrono>
#include <string>
#include <thread>

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/in_out_error.h"
#include "files/rollback_journal.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

// Checks a regular file Korvane is about to write over, now held shut to
// other writers: still the file that was looked at, and not read-only.
void Claim(HANDLE file, const FileStatus &expected) {
  const FileStatus status = StatusOf(file);
  if (!SameFile(status, expected))
    throw InOutError(SharingViolation);
  if ((status.Attributes & FILE_ATTRIBUTE_READONLY) != 0)
    throw InOutError(FileAccessDenied);
}

// Whether a handle of another program keeps the file from being removed or
// replaced (it does not share removal): asked by opening it for removal a
// moment, which this process's own handle shares.
void CheckReplaceable(const std::wstring &path) {
  const HANDLE probe = CheckHandle(
      "CreateFileW", Calls().CreateFileW(path.c_str(), DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  Calls().CloseHandle(probe);
}

// Windows locks a file by the sharing its handles allow. Opens an existing
// regular file so that, while the handle is open, other programs may read
// it but not write it: for reading (and for renaming and removing by others,
// which a replacement needs), or for writing in place (no renaming). A file
// another program has open for writing is refused with I/O error 32
// (ERROR_SHARING_VIOLATION); so is, for replacing, one that another
// program holds open without sharing its removal, which would refuse the
// replacement at the end. Reading is what makes the sharing count: a handle
// for attributes alone would neither be refused by a writer's handle nor
// refuse one.
FileHandle OpenShutToWriters(const std::wstring &path, bool writeInPlace) {
  const DWORD access = writeInPlace ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const DWORD share = writeInPlace ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_DELETE;
  const HANDLE file = CheckHandle(
      "CreateFileW", Calls().CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!writeInPlace) {
    try {
      CheckReplaceable(path);
    } catch (...) {
      Calls().CloseHandle(file);
      throw;
    }
  }
  return file;
}

void CloseQuietly(FileHandle &file) noexcept {
  if (file != nullptr)
    Calls().CloseHandle(file);
  file = nullptr;
}

// The handle the bytes go to.
FileHandle Handle(const OutputHandles &held, WriteWay way) {
  return way == WriteWay::Stream ? held.File : held.New->Handle();
}

// Another program may have put a file at the name during the run, or taken
// the old one away; a file there is checked as an old file is (shut to
// other writers, not read-only) before the replacement takes its place.
// Returns the handle held on the file at the name, null when none stands
// there.
FileHandle *ClaimNameNow(OutputHandles &held, const FileTarget &target) {
  if (target.Kind == TargetKind::Regular && StillNamed(held.File, target.Path))
    return &held.File;
  const HANDLE now =
      Calls().CreateFileW(target.Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (now == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND)
      return nullptr;
    ThrowLastError("CreateFileW");
  }
  held.Newcomer = now;
  const FileStatus status = StatusOf(held.Newcomer);
  if ((status.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throw InOutError(SharingViolation);
  Claim(held.Newcomer, status);
  return &held.Newcomer;
}

// The old bytes are in the journal, flushed, before the first one changes;
// a failure during the copy, or one that keeps the journal from going after
// it, puts them back from it at once. Where even that fails, the journal
// stays for the next start, and the error says where it lies.
void CommitInPlace(const OutputHandles &held, const FileTarget &target) {
  const HANDLE written = held.New->Handle();
  RollbackJournal journal(held.File, target.Path, written);
  try {
    CopyOver(written, 0, held.File, LengthOf(written));
    journal.Remove();
  } catch (const InOutError &error) {
    try {
      journal.PutBack(held.File);
      journal.Remove();
    } catch (const InOutError &) {
      throw OldContentNotPutBack(error, journal.Where());
    }
    throw;
  }
}

void CloseAll(OutputHandles &held) noexcept {
  held.New.reset();
  CloseQuietly(held.Newcomer);
}

} // namespace

// This process's own standard output is written through a handle of its
// own, in the mode and at the place it stands. A pipe without a reader is
// refused at once (File not found), not waited for.
void OutputFile::OpenStream() {
  if (Target.Kind == TargetKind::OwnDescriptor) {
    const HANDLE standard =
        CheckHandle("GetStdHandle", Calls().GetStdHandle(Target.StandardHandle));
    if (standard == nullptr)
      throw CallFailure("GetStdHandle", ERROR_INVALID_HANDLE);
    HANDLE own = nullptr;
    Check("DuplicateHandle",
          Calls().DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &own, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS));
    Held.File = own;
    return;
  }
  Held.File = CheckHandle("CreateFileW",
                          Calls().CreateFileW(Target.Path.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A directory at the name is no file to replace; every other replacement
// can be made.
bool OutputFile::OpenReplacement() {
  if (Target.Kind == TargetKind::Directory)
    throw InOutError(FileAccessDenied);
  if (Target.Kind == TargetKind::Regular) {
    Held.File = OpenShutToWriters(Target.Path, false);
    Claim(Held.File, Target.Status);
  }
  Held.New.emplace(Target.Directory);
  return true;
}

// The run writes into a replacement beside the file, which is left as it
// is until the program is whole (Publish): a run stopped or killed
// meanwhile leaves it as it was.
void OutputFile::OpenInPlace() {
  Held.File = OpenShutToWriters(Target.Path, true);
  Claim(Held.File, Target.Status);
  Held.New.emplace(Target.Directory, ReplacementUse::CopiedFrom);
}

// A stream's reader is waited for inside WriteFile; only a stream that
// takes nothing without waiting (a pipe that does not wait) makes the
// waiter hear of the wait.
void OutputFile::WriteNow(const char *bytes, std::size_t length, WriteWaiter *waiter) {
  while (length > 0) {
    constexpr std::size_t Most = 1 << 30;
    DWORD written = 0;
    Check("WriteFile",
          Calls().WriteFile(Handle(Held, Target.Way), bytes,
                            static_cast<DWORD>(length < Most ? length : Most), &written, nullptr));
    if (written == 0) {
      if (Target.Way != WriteWay::Stream)
        throw CallFailure("WriteFile", ERROR_WRITE_FAULT);
      std::this_thread::sleep_for(std::chrono::milliseconds(WriteWaiter::SliceMilliseconds));
      if (waiter != nullptr)
        waiter->StillWaiting();
    }
    bytes += written;
    length -= written;
  }
}

bool OutputFile::Untouched(std::uint64_t length) const {
  FILE_STANDARD_INFO written{};
  Check("GetFileInformationByHandleEx",
        Calls().GetFileInformationByHandleEx(Handle(Held, Target.Way), FileStandardInfo, &written,
                                             sizeof written));
  const bool untouched =
      static_cast<std::uint64_t>(written.EndOfFile.QuadPart) == length && Held.New->StillNamed();
  if (Target.Way == WriteWay::Replace)
    return untouched;
  return untouched && StillNamed(Held.File, Target.Path);
}

// A file written in place is flushed once its new bytes are copied in
// (Publish).
void OutputFile::Sync() {
  if (Target.Way == WriteWay::Replace)
    Held.New->Sync(Target.Kind == TargetKind::Regular ? &Target.Status : nullptr);
}

void OutputFile::Publish() {
  if (Target.Way == WriteWay::Replace) {
    FileHandle *held = ClaimNameNow(Held, Target);
    Held.New->Commit(Target.Path, held);
  } else {
    CommitInPlace(Held, Target);
  }
}

void OutputFile::CloseCommitted() {
  const HANDLE file = Held.File;
  Held.File = nullptr;
  CloseAll(Held);
  if (file != nullptr && !Calls().CloseHandle(file) && Target.Way != WriteWay::Replace)
    ThrowLastError("CloseHandle");
}

void OutputFile::Discard() {
  CloseQuietly(Held.File);
  CloseAll(Held);
}

} // namespace korvane
