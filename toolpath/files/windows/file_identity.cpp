// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_identity.h"

#include "files/call_check.h"
#include "files/system_calls.h"

namespace korvane {

FileStatus StatusOf(FileHandle file) {
  BY_HANDLE_FILE_INFORMATION information{};
  Check("GetFileInformationByHandle", Calls().GetFileInformationByHandle(file, &information));
  FileStatus status;
  status.Attributes = information.dwFileAttributes;
  status.Volume = information.dwVolumeSerialNumber;
  status.Index =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  status.Links = information.nNumberOfLinks;
  return status;
}

std::uint64_t LengthOf(FileHandle file) {
  FILE_STANDARD_INFO standard{};
  Check("GetFileInformationByHandleEx",
        Calls().GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard));
  return static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
}

// Opened for no access at all, which no other program's sharing refuses.
bool StillNamed(FileHandle file, const std::wstring &path) {
  const HANDLE named = Calls().CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND)
      return false;
    ThrowLastError("CreateFileW");
  }
  BY_HANDLE_FILE_INFORMATION opened{};
  BY_HANDLE_FILE_INFORMATION found{};
  const bool looked = Calls().GetFileInformationByHandle(file, &opened) &&
                      Calls().GetFileInformationByHandle(named, &found);
  const int error = looked ? 0 : LastError();
  Calls().CloseHandle(named);
  if (!looked)
    throw CallFailure("GetFileInformationByHandle", error);
  return opened.dwVolumeSerialNumber == found.dwVolumeSerialNumber &&
         opened.nFileIndexHigh == found.nFileIndexHigh &&
         opened.nFileIndexLow == found.nFileIndexLow;
}

} // namespace korvane
