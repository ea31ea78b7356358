// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_steps.h"

#include <chrono>
#include <string>
#include <thread>

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/in_out_error.h"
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

} // namespace

FileHandle OutputSteps::Handle(WriteWay way) const {
  return way == WriteWay::Replace ? New->Handle() : File;
}

// This process's own standard output is written through a handle of its
// own, in the mode and at the place it stands. A pipe without a reader is
// refused at once (File not found), not waited for.
void OutputSteps::OpenStream(const FileTarget &target) {
  if (target.Kind == TargetKind::OwnDescriptor) {
    const HANDLE standard =
        CheckHandle("GetStdHandle", Calls().GetStdHandle(target.StandardHandle));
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
                     Calls().CreateFileW(target.Path.c_str(), GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A directory at the name is no file to replace.
bool OutputSteps::OpenReplacement(const FileTarget &target) {
  if (target.Kind == TargetKind::Directory)
    throw InOutError(FileAccessDenied);
  if (target.Kind == TargetKind::Regular) {
    File = OpenShutToWriters(target.Path, false);
    Claim(File, target.Status);
  }
  New.emplace(target.Directory);
  return true;
}

void OutputSteps::OpenInPlace(const FileTarget &target) {
  File = OpenShutToWriters(target.Path, true);
  Claim(File, target.Status);
  Saved.emplace(File);
  Check("SetFilePointerEx", Calls().SetFilePointerEx(File, LARGE_INTEGER{}, nullptr, FILE_BEGIN));
  Check("SetEndOfFile", Calls().SetEndOfFile(File));
  KeepRoomForTheOldBytes();
}

// The clusters of the old bytes stay the file's while it is open, so that
// another program filling the disk meanwhile cannot take the room they need
// to go back; a file system that keeps no such room writes on without it.
void OutputSteps::KeepRoomForTheOldBytes() {
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = static_cast<LONGLONG>(Saved->Length());
  if (room.AllocationSize.QuadPart > 0)
    Calls().SetFileInformationByHandle(File, FileAllocationInfo, &room, sizeof room);
}

void OutputSteps::Write(WriteWay way, const char *bytes, std::size_t length, WriteWaiter *waiter) {
  while (length > 0) {
    constexpr std::size_t Most = 1 << 30;
    DWORD written = 0;
    Check("WriteFile",
          Calls().WriteFile(Handle(way), bytes, static_cast<DWORD>(length < Most ? length : Most),
                            &written, nullptr));
    if (written == 0) {
      if (way != WriteWay::Stream)
        throw CallFailure("WriteFile", ERROR_WRITE_FAULT);
      std::this_thread::sleep_for(std::chrono::milliseconds(WriteWaiter::SliceMilliseconds));
      if (waiter != nullptr)
        waiter->StillWaiting();
    }
    bytes += written;
    length -= written;
  }
}

bool OutputSteps::Untouched(WriteWay way, const FileTarget &target, std::uint64_t length) const {
  FILE_STANDARD_INFO written{};
  Check("GetFileInformationByHandleEx",
        Calls().GetFileInformationByHandleEx(Handle(way), FileStandardInfo, &written,
                                             sizeof written));
  const bool untouched = static_cast<std::uint64_t>(written.EndOfFile.QuadPart) == length;
  if (way == WriteWay::Replace)
    return untouched && New->StillNamed();
  return untouched && StillNamed(File, target.Path);
}

// Another program may have put a file at the name during the run, or taken
// the old one away; a file there is checked as an old file is (shut to
// other writers, not read-only) before the replacement takes its place.
// Returns the handle held on the file at the name, null when none stands
// there.
FileHandle *OutputSteps::ClaimNameNow(const FileTarget &target) {
  if (target.Kind == TargetKind::Regular && StillNamed(File, target.Path))
    return &File;
  const HANDLE now =
      Calls().CreateFileW(target.Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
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

void OutputSteps::Sync(WriteWay way, const FileTarget &target) {
  if (way == WriteWay::Replace)
    New->Sync(target.Kind == TargetKind::Regular ? &target.Status : nullptr);
  else
    Check("FlushFileBuffers", Calls().FlushFileBuffers(File));
}

// A file written in place holds its new bytes already.
void OutputSteps::Publish(WriteWay way, const FileTarget &target) {
  if (way == WriteWay::Replace) {
    FileHandle *held = ClaimNameNow(target);
    New->Commit(target.Path, held);
  }
}

void OutputSteps::CloseCommitted(WriteWay way) {
  const HANDLE file = File;
  File = nullptr;
  CloseAll();
  if (file != nullptr && !Calls().CloseHandle(file) && way != WriteWay::Replace)
    ThrowLastError("CloseHandle");
}

// The old bytes that could not go back are kept under a name of their own,
// and the error says where, or that they are lost.
void OutputSteps::Discard(WriteWay way, const FileTarget &target) {
  New.reset();
  std::optional<InOutError> failure;
  if (way == WriteWay::InPlace && Saved) {
    try {
      Saved->RestoreInto(File);
    } catch (const InOutError &error) {
      failure = OldContentNotPutBack(error, Saved->Keep(target.Path));
    }
  }
  CloseQuietly(File);
  CloseAll();
  if (failure)
    throw *failure;
}

void OutputSteps::CloseAll() noexcept {
  New.reset();
  Saved.reset();
  CloseQuietly(Newcomer);
}

} // namespace korvane
