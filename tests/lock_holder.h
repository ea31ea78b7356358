// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace korvane::testing {

// The ways another program can lock a file.
enum class LockKind { FlockShared, FlockExclusive, PosixRead, PosixWrite, OfdRead, OfdWrite };

std::string LockName(LockKind kind);

// Another process that holds a lock of the given kind on a file for the
// object's lifetime.
class LockHolder {
public:
  LockHolder(const char *name, LockKind kind);
  ~LockHolder();
  LockHolder(const LockHolder &) = delete;
  LockHolder &operator=(const LockHolder &) = delete;

  bool Holding() const { return Held; }

private:
  int Child = -1;
  int Release = -1;
  bool Held = false;
};

// Whether another process could take this kind of lock on the file now.
bool AnotherProcessCanLock(const char *name, LockKind kind);

} // namespace korvane::testing
