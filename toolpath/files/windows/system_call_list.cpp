// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/system_calls.h"

#include <aclapi.h>
#include <bcrypt.h>

namespace korvane {
namespace {

BOOL SystemRandomBytes(PUCHAR buffer, ULONG length) {
  if (BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, buffer, length, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    return TRUE;
  ::SetLastError(ERROR_GEN_FAILURE);
  return FALSE;
}

BOOL SystemOwnerOf(HANDLE file, PSID *owner, PSECURITY_DESCRIPTOR *descriptor) {
  const DWORD error = ::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner,
                                        nullptr, nullptr, nullptr, descriptor);
  if (error == ERROR_SUCCESS)
    return TRUE;
  ::SetLastError(error);
  return FALSE;
}

const SystemCalls Library{
    ::MultiByteToWideChar,
    ::GetFullPathNameW,
    ::CreateFileW,
    ::CloseHandle,
    ::GetStdHandle,
    ::DuplicateHandle,
    ::GetFileType,
    ::GetFileInformationByHandle,
    ::GetFileInformationByHandleEx,
    ::SetFileInformationByHandle,
    ::GetFinalPathNameByHandleW,
    ::ReadFile,
    ::WriteFile,
    ::SetFilePointerEx,
    ::SetEndOfFile,
    ::FlushFileBuffers,
    ::ReplaceFileW,
    ::MoveFileExW,
    ::DeleteFileW,
    ::CreateDirectoryW,
    ::FindFirstFileExW,
    ::FindNextFileW,
    ::FindClose,
    ::GetDiskFreeSpaceExW,
    ::GetTempPathW,
    ::OpenProcess,
    ::GetExitCodeProcess,
    ::OpenProcessToken,
    ::GetTokenInformation,
    SystemOwnerOf,
    SystemRandomBytes,
};

} // namespace

const SystemCalls &LibraryCalls() { return Library; }

} // namespace korvane
