// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_lock.h"

#include "files/call_check.h"
#include "files/system_calls.h"

namespace korvane {

namespace {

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

} // namespace

// Reading is what makes the sharing count: a handle for attributes alone
// would neither be refused by a writer's handle nor refuse one.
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

} // namespace korvane
