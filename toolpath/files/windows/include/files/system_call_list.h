// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

// The Win32 calls of the file layer's table (see SystemCalls), each keeping
// the call's own contract: on failure FALSE, 0 or INVALID_HANDLE_VALUE (a
// null handle from OpenProcess), and the code that GetLastError then gives.
// Two entries put a call of another contract in this one: OwnerOf asks
// GetSecurityInfo for an open file's owner (the descriptor that holds it is
// freed with LocalFree), RandomBytes fills a buffer from the system's random
// source (BCryptGenRandom).
#define KORVANE_SYSTEM_CALLS(X)                                                                    \
  X(MultiByteToWideChar, int,                                                                      \
    (UINT codePage, DWORD flags, LPCCH text, int length, LPWSTR wide, int wideLength))             \
  X(GetFullPathNameW, DWORD, (LPCWSTR name, DWORD length, LPWSTR path, LPWSTR * lastPart))         \
  X(CreateFileW, HANDLE,                                                                           \
    (LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,   \
     DWORD flags, HANDLE model))                                                                   \
  X(CloseHandle, BOOL, (HANDLE handle))                                                            \
  X(GetStdHandle, HANDLE, (DWORD which))                                                           \
  X(DuplicateHandle, BOOL,                                                                         \
    (HANDLE fromProcess, HANDLE from, HANDLE toProcess, LPHANDLE to, DWORD access, BOOL inherit,   \
     DWORD options))                                                                               \
  X(GetFileType, DWORD, (HANDLE file))                                                             \
  X(GetFileInformationByHandle, BOOL, (HANDLE file, LPBY_HANDLE_FILE_INFORMATION information))     \
  X(GetFileInformationByHandleEx, BOOL,                                                            \
    (HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size))                 \
  X(SetFileInformationByHandle, BOOL,                                                              \
    (HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size))                 \
  X(GetFinalPathNameByHandleW, DWORD, (HANDLE file, LPWSTR path, DWORD length, DWORD flags))       \
  X(ReadFile, BOOL,                                                                                \
    (HANDLE file, LPVOID buffer, DWORD length, LPDWORD read, LPOVERLAPPED overlapped))             \
  X(WriteFile, BOOL,                                                                               \
    (HANDLE file, LPCVOID buffer, DWORD length, LPDWORD written, LPOVERLAPPED overlapped))         \
  X(SetFilePointerEx, BOOL,                                                                        \
    (HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method))                  \
  X(SetEndOfFile, BOOL, (HANDLE file))                                                             \
  X(FlushFileBuffers, BOOL, (HANDLE file))                                                         \
  X(ReplaceFileW, BOOL,                                                                            \
    (LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,           \
     LPVOID reserved))                                                                             \
  X(MoveFileExW, BOOL, (LPCWSTR from, LPCWSTR to, DWORD flags))                                    \
  X(DeleteFileW, BOOL, (LPCWSTR name))                                                             \
  X(CreateDirectoryW, BOOL, (LPCWSTR name, LPSECURITY_ATTRIBUTES security))                        \
  X(FindFirstFileExW, HANDLE,                                                                      \
    (LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID found, FINDEX_SEARCH_OPS search,            \
     LPVOID filter, DWORD flags))                                                                  \
  X(FindNextFileW, BOOL, (HANDLE search, LPWIN32_FIND_DATAW found))                                \
  X(FindClose, BOOL, (HANDLE search))                                                              \
  X(GetDiskFreeSpaceExW, BOOL,                                                                     \
    (LPCWSTR directory, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free))   \
  X(GetTempPathW, DWORD, (DWORD length, LPWSTR path))                                              \
  X(OpenProcess, HANDLE, (DWORD access, BOOL inherit, DWORD process))                              \
  X(GetExitCodeProcess, BOOL, (HANDLE process, LPDWORD code))                                      \
  X(OpenProcessToken, BOOL, (HANDLE process, DWORD access, PHANDLE token))                         \
  X(GetTokenInformation, BOOL,                                                                     \
    (HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information, DWORD size, PDWORD needed))   \
  X(OwnerOf, BOOL, (HANDLE file, PSID * owner, PSECURITY_DESCRIPTOR * descriptor))                 \
  X(RandomBytes, BOOL, (PUCHAR buffer, ULONG length))
