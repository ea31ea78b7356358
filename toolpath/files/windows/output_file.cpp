// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_file.h"

#include <chrono>
#include <thread>

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/file_lock.h"
#include "files/in_out_error.h"
#include "files/system_calls.h"
#include "files/unfinished_files.h"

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

void CloseQuietly(FileHandle &file) noexcept {
  if (file != nullptr)
    Calls().CloseHandle(file);
  file = nullptr;
}

} // namespace

OutputFile::OutputFile(const char *name) : Target(LocateTarget(name)) {
  try {
    if (Target.Kind == TargetKind::Directory)
      throw InOutError(FileAccessDenied);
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

FileHandle OutputFile::Handle() const { return Way == WriteWay::Replace ? New->Handle() : File; }

// This process's own standard output is written through a handle of its
// own, in the mode and at the place it stands. A pipe without a reader is
// refused at once (File not found), not waited for.
void OutputFile::OpenStream() {
  Way = WriteWay::Stream;
  if (Target.Kind == TargetKind::OwnDescriptor) {
    const HANDLE standard =
        CheckHandle("GetStdHandle", Calls().GetStdHandle(Target.StandardHandle));
    if (standard == nullptr)
      throw CallFailure("GetStdHandle", ERROR_INVALID_HANDLE);
    HANDLE own = nullptr;
    Check("DuplicateHandle",
          Calls().DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &own, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS));
    File = own;
    return;
  }
  File = CheckHandle("CreateFileW",
                     Calls().CreateFileW(Target.Path.c_str(), GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
}

void OutputFile::Replace() {
  Way = WriteWay::Replace;
  if (Target.Kind == TargetKind::Regular) {
    File = OpenShutToWriters(Target.Path, false);
    Claim(File, Target.Status);
  }
  New.emplace(Target.Directory);
}

void OutputFile::WriteInPlace() {
  Way = WriteWay::InPlace;
  File = OpenShutToWriters(Target.Path, true);
  Claim(File, Target.Status);
  Saved.emplace(File);
  Check("SetFilePointerEx", Calls().SetFilePointerEx(File, LARGE_INTEGER{}, nullptr, FILE_BEGIN));
  Check("SetEndOfFile", Calls().SetEndOfFile(File));
  KeepRoomForTheOldBytes();
}

// The clusters of the old bytes stay the file's while it is open, so that
// another program filling the disk meanwhile cannot take the room they need
// to go back; a file system that keeps no such room writes on without it.
void OutputFile::KeepRoomForTheOldBytes() {
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = static_cast<LONGLONG>(Saved->Length());
  if (room.AllocationSize.QuadPart > 0)
    Calls().SetFileInformationByHandle(File, FileAllocationInfo, &room, sizeof room);
}

void OutputFile::WriteNow(const char *bytes, std::size_t length, WriteWaiter *waiter) {
  while (length > 0) {
    constexpr std::size_t Most = 1 << 30;
    DWORD written = 0;
    Check("WriteFile",
          Calls().WriteFile(Handle(), bytes, static_cast<DWORD>(length < Most ? length : Most),
                            &written, nullptr));
    if (written == 0) {
      if (!IsStream())
        throw CallFailure("WriteFile", ERROR_WRITE_FAULT);
      std::this_thread::sleep_for(std::chrono::milliseconds(WriteWaiter::SliceMilliseconds));
      if (waiter != nullptr)
        waiter->StillWaiting();
    }
    bytes += written;
    length -= written;
  }
}

void OutputFile::CheckUntouched(std::uint64_t length) const {
  if (Way == WriteWay::Stream)
    return;
  FILE_STANDARD_INFO written{};
  Check("GetFileInformationByHandleEx",
        Calls().GetFileInformationByHandleEx(Handle(), FileStandardInfo, &written, sizeof written));
  bool untouched = static_cast<std::uint64_t>(written.EndOfFile.QuadPart) == length;
  if (Way == WriteWay::Replace)
    untouched = untouched && New->StillNamed();
  else
    untouched = untouched && StillNamed(File, Target.Path);
  if (!untouched)
    throw InOutError(SharingViolation);
}

// Another program may have put a file at the name during the run, or taken
// the old one away; a file there is checked as an old file is (shut to
// other writers, not read-only) before the replacement takes its place.
// Returns the handle held on the file at the name, null when none stands
// there.
FileHandle *OutputFile::ClaimNameNow() {
  if (Target.Kind == TargetKind::Regular && StillNamed(File, Target.Path))
    return &File;
  const HANDLE now =
      Calls().CreateFileW(Target.Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (now == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND)
      return nullptr;
    ThrowLastError("CreateFileW");
  }
  Newcomer = now;
  const FileStatus status = StatusOf(Newcomer);
  if ((status.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throw InOutError(SharingViolation);
  Claim(Newcomer, status);
  return &Newcomer;
}

// An error after the new bytes took the name (closing the old file) is
// still reported, though the new file is then whole under its name.
void OutputFile::Commit(WriteWaiter *lastChance) {
  if (Way == WriteWay::Replace)
    New->Sync(Target.Kind == TargetKind::Regular ? &Target.Status : nullptr);
  else if (Way == WriteWay::InPlace)
    Check("FlushFileBuffers", Calls().FlushFileBuffers(File));
  if (Way != WriteWay::Stream && lastChance != nullptr)
    lastChance->StillWaiting();
  if (Way == WriteWay::Replace) {
    FileHandle *held = ClaimNameNow();
    New->Commit(Target.Path, held);
  }
  Now = Stage::Committed;
  ForgetUnfinished(this);
  const HANDLE file = File;
  File = nullptr;
  CloseAll();
  if (file != nullptr && !Calls().CloseHandle(file) && Way != WriteWay::Replace)
    ThrowLastError("CloseHandle");
}

void OutputFile::Abandon() {
  if (Now != Stage::Writing)
    return;
  Now = Stage::Abandoned;
  ForgetUnfinished(this);
  New.reset();
  std::optional<InOutError> failure;
  if (Way == WriteWay::InPlace && Saved) {
    try {
      Saved->RestoreInto(File);
    } catch (const InOutError &error) {
      failure = error;
    }
  }
  // The old bytes could not go back: they are kept under a name of their
  // own, and the error says where, or that they are lost.
  if (failure) {
    failure = OldContentNotPutBack(*failure, Saved->Keep(Target.Path));
  }
  CloseQuietly(File);
  CloseAll();
  if (failure)
    throw *failure;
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
  Saved.reset();
  CloseQuietly(Newcomer);
}

} // namespace korvane
