// SPDX-License-Identifier: GPL-3.0-or-later
// Locks on Windows: a handle that shares reading and writing with others
// and locks the whole file, shared for the read kinds and exclusive for the
// write kinds. The handle is this process's own, which the system's checks
// of sharing and locks treat as any other program's.
#include "tests/lock_holder.h"

#include <windows.h>

namespace korvane::testing {
namespace {

bool Exclusive(LockKind kind) {
  return kind == LockKind::FlockExclusive || kind == LockKind::PosixWrite ||
         kind == LockKind::OfdWrite;
}

// Opens the file and locks it whole; null when either fails.
HANDLE OpenLocked(const char *name, LockKind kind) {
  const DWORD access = Exclusive(kind) ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const HANDLE file = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return nullptr;
  OVERLAPPED whole{};
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (Exclusive(kind) ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (!LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &whole)) {
    CloseHandle(file);
    return nullptr;
  }
  return file;
}

} // namespace

std::string LockName(LockKind kind) {
  constexpr const char *Names[] = {"flock shared", "flock exclusive", "POSIX read",
                                   "POSIX write",  "OFD read",        "OFD write"};
  return Names[static_cast<int>(kind)];
}

// The handle is kept in Child's place (a handle has 32 significant bits,
// also in a 64-bit process); Release is unused.
LockHolder::LockHolder(const char *name, LockKind kind) {
  const HANDLE file = OpenLocked(name, kind);
  Held = file != nullptr;
  Child = Held ? static_cast<int>(reinterpret_cast<INT_PTR>(file)) : -1;
}

LockHolder::~LockHolder() {
  if (Held)
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(Child)));
}

bool AnotherProcessCanLock(const char *name, LockKind kind) {
  const HANDLE file = OpenLocked(name, kind);
  if (file != nullptr)
    CloseHandle(file);
  return file != nullptr;
}

} // namespace korvane::testing
