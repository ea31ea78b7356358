// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/replacement.h"

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/in_out_error.h"
#include "files/leftovers.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

// The move that makes the file whole under a new name reaches the disk
// before it returns.
constexpr DWORD MoveWhole = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// The old file's attributes that its replacement takes (it is never
// read-only: such a file is refused).
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

} // namespace

// The killed runs' leftovers go first, then a fresh name, hidden and
// temporary until it is whole. Other programs may read it, nobody else write,
// rename or remove it.
Replacement::Replacement(const std::wstring &directory, ReplacementUse use) : Use(use) {
  RemoveLeftBehind(directory);
  const bool copied = use == ReplacementUse::CopiedFrom;
  const DWORD access = GENERIC_READ | GENERIC_WRITE | (copied ? DELETE : 0);
  const DWORD share = FILE_SHARE_READ | (copied ? FILE_SHARE_DELETE : 0);
  const DWORD flags =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | (copied ? FILE_FLAG_DELETE_ON_CLOSE : 0);
  constexpr int Tries = 100;
  for (int tried = 1; File == nullptr; ++tried) {
    const std::wstring path = directory + ReplacementName();
    const HANDLE file =
        Calls().CreateFileW(path.c_str(), access, share, nullptr, CREATE_NEW, flags, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      File = file;
      Path = path;
    } else if (GetLastError() != ERROR_FILE_EXISTS || tried == Tries) {
      ThrowLastError("CreateFileW");
    }
  }
}

Replacement::~Replacement() { Discard(); }

bool Replacement::StillNamed() const { return korvane::StillNamed(File, Path); }

// The attributes are given here, not left to ReplaceFileW, whose merge
// is not documented to carry them over.
void Replacement::Sync(const FileStatus *old) {
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = old != nullptr ? old->Attributes & KeptAttributes : 0;
  if (basic.FileAttributes == 0)
    basic.FileAttributes = old != nullptr ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_ARCHIVE;
  Check("SetFileInformationByHandle",
        Calls().SetFileInformationByHandle(File, FileBasicInfo, &basic, sizeof basic));
  Check("FlushFileBuffers", Calls().FlushFileBuffers(File));
}

// ReplaceFileW opens the replacement without sharing, so it is closed
// first. The handle held on the file at the name shares its removal, but
// where the file system still refuses to remove a file that is open
// (ERROR_UNABLE_TO_REMOVE_REPLACED: both files keep their names), it is
// closed and the replacement tried once more. Where ReplaceFileW took the
// file at the name away but could not move the replacement in its place
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT and _2), the name stands empty, and the
// whole replacement is moved there.
void Replacement::Commit(const std::wstring &target, FileHandle *heldAtTarget) {
  Close();
  if (heldAtTarget == nullptr) {
    Check("MoveFileExW", Calls().MoveFileExW(Path.c_str(), target.c_str(), MoveWhole));
    Path.clear();
    return;
  }
  const auto replace = [&] {
    return Calls().ReplaceFileW(target.c_str(), Path.c_str(), nullptr, 0, nullptr, nullptr);
  };
  const auto release = [&] {
    if (*heldAtTarget != nullptr)
      Calls().CloseHandle(*heldAtTarget);
    *heldAtTarget = nullptr;
  };
  BOOL replaced = replace();
  if (!replaced && GetLastError() == ERROR_UNABLE_TO_REMOVE_REPLACED) {
    release();
    replaced = replace();
  }
  if (!replaced) {
    const DWORD error = GetLastError();
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
      ThrowLastError("ReplaceFileW");
    release();
    Check("MoveFileExW", Calls().MoveFileExW(Path.c_str(), target.c_str(), MoveWhole));
  }
  Path.clear();
}

void Replacement::Close() {
  const HANDLE file = File;
  File = nullptr;
  Check("CloseHandle", Calls().CloseHandle(file));
}

void Replacement::Discard() noexcept {
  if (File != nullptr)
    Calls().CloseHandle(File);
  File = nullptr;
  if (!Path.empty() && Use == ReplacementUse::TakesTheName)
    Calls().DeleteFileW(Path.c_str());
  Path.clear();
}

} // namespace korvane
