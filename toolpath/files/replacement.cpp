// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/replacement.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/file_lock.h"
#include "files/in_out_error.h"
#include "files/leftovers.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

// The failures that mean "this attribute may not be set here", not "it
// broke": not allowed, or not kept by this file system.
bool AttributeRefused(int error) {
  return error == EPERM || error == EACCES || error == ENOTSUP || error == ENOSYS;
}

// The same for the owner, and an owner this user namespace has no number for
// (EINVAL, which for an attribute means a fault).
bool OwnerRefused(int error) { return AttributeRefused(error) || error == EINVAL; }

// The failures of a file system that holds no modes (FAT): the file keeps
// the one the file system gives every file.
bool HoldsNoModes(int error) { return error == EPERM || error == ENOTSUP || error == ENOSYS; }

// The process's umask, read where reading leaves it alone: changing it for
// a moment would give a file that another thread creates meanwhile the
// wrong mode.
mode_t ProcessUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A new file's mode: readable and writable by all, less the umask.
mode_t NewFileMode() { return 0666 & ~ProcessUmask(); }

// Whether the file's permissions reach beyond `mode`'s.
bool WiderThan(int file, mode_t mode) { return (StatusOf(file).st_mode & 07777 & ~mode) != 0; }

// Every extended attribute name of the file (ACLs among them).
std::vector<char> AttributeNames(int file) {
  for (;;) {
    const ssize_t size = Calls().ListAttributes(file, nullptr, 0);
    if (size == -1 && (errno == ENOTSUP || errno == ENOSYS))
      return {};
    Check("flistxattr", size);
    if (size == 0)
      return {};
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = Calls().ListAttributes(file, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return names;
    }
    if (errno != ERANGE)
      ThrowLastError("flistxattr");
  }
}

// Copies one attribute; false when the new file may not have it.
bool CopyAttribute(int from, int to, const char *name) {
  const ssize_t size = Calls().GetAttribute(from, name, nullptr, 0);
  Check("fgetxattr", size);
  std::vector<char> value(static_cast<std::size_t>(size));
  const ssize_t got = Calls().GetAttribute(from, name, value.data(), value.size());
  Check("fgetxattr", got);
  if (Calls().SetAttribute(to, name, value.data(), static_cast<std::size_t>(got), 0) == 0)
    return true;
  if (AttributeRefused(errno))
    return false;
  ThrowLastError("fsetxattr");
}

// The failures of a file system whose renames take no flags (some network
// and FUSE file systems): there the name is taken by a plain rename.
bool RenameFlagsUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

// Offers fresh replacement names to take until it takes one (false: the
// name is there already); a hundred taken in a row end the run.
template <typename Take> void UnderAFreshName(Take take) {
  constexpr int Tries = 100;
  for (int tried = 1; !take(ReplacementName()); ++tried)
    if (tried == Tries)
      throw InOutError(InOutNumberFor(EEXIST));
}

} // namespace

// The killed runs' leftovers go first: on every file system, for a run
// killed during its commit leaves a whole file under a hidden name even
// where the replacement itself had none.
Replacement::Replacement(int directory) : Directory(directory) {
  RemoveLeftBehind(Directory);
  CreateUnnamed();
  if (File == -1)
    CreateNamed();
  try {
    if (!LockBothWays(File))
      throw InOutError(SharingViolation);
  } catch (...) {
    Discard();
    throw;
  }
}

Replacement::~Replacement() { Discard(); }

void Replacement::CreateUnnamed() {
  File = Calls().OpenAt(Directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // Kernels and file systems without unnamed files say so in these ways.
  if (File == -1 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    ThrowLastError("openat(O_TMPFILE)");
}

// The named form: a fresh name, for the owner alone until it is whole.
void Replacement::CreateNamed() {
  UnderAFreshName([this](const std::string &name) {
    File = Calls().OpenAt(Directory, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (File == -1 && errno != EEXIST)
      ThrowLastError("openat", name);
    if (File != -1)
      Name = name;
    return File != -1;
  });
}

// The group alone is given at once. Another owner (which only the superuser
// gives) is tried and taken back, and given only at the commit: until then
// the file is the runner's, so that what a killed run leaves under a name
// is the runner's own for the next run to remove.
bool Replacement::TakeAttributesOf(int old, const struct stat &oldStatus) {
  const struct stat own = StatusOf(File);
  if (own.st_uid != oldStatus.st_uid || own.st_gid != oldStatus.st_gid) {
    if (Calls().ChangeOwner(File, oldStatus.st_uid, oldStatus.st_gid) == -1) {
      if (OwnerRefused(errno))
        return false;
      ThrowLastError("fchown");
    }
    if (own.st_uid != oldStatus.st_uid) {
      Check("fchown", Calls().ChangeOwner(File, own.st_uid, own.st_gid));
      OwnerAtCommit = oldStatus;
      AttributesFrom = old;
    }
  }
  return CopyAttributes(old);
}

bool Replacement::CopyAttributes(int old) {
  const std::vector<char> names = AttributeNames(old);
  for (std::size_t at = 0; at < names.size(); at += std::char_traits<char>::length(&names[at]) + 1)
    if (!CopyAttribute(old, File, &names[at]))
      return false;
  return true;
}

// A change of owner drops a file capability (security.capability), so the
// attributes are copied again after it.
void Replacement::GiveOwner() {
  if (!OwnerAtCommit)
    return;
  Check("fchown", Calls().ChangeOwner(File, OwnerAtCommit->st_uid, OwnerAtCommit->st_gid));
  if (!CopyAttributes(AttributesFrom))
    throw InOutError(FileAccessDenied);
}

bool Replacement::StillNamed() const {
  return Name.empty() || korvane::StillNamed(File, Directory, Name.c_str());
}

// On a file system that holds no modes the file keeps the one it has, as
// cp does, unless that would let more people at it than at the old file.
void Replacement::GiveMode(const struct stat *old) {
  if (old == nullptr && Name.empty())
    return;
  const mode_t mode = old != nullptr ? old->st_mode & 01777 : NewFileMode();
  if (Calls().ChangeMode(File, mode) == 0)
    return;
  const int error = errno;
  if (!HoldsNoModes(error) || (old != nullptr && WiderThan(File, mode))) {
    errno = error;
    ThrowLastError("fchmod");
  }
}

// Gives the unnamed file a name in the directory; false when something
// already has that name.
bool Replacement::TryLinkAs(const std::string &name) {
  const std::string self = "/proc/self/fd/" + std::to_string(File);
  int linked = Calls().LinkAt(AT_FDCWD, self.c_str(), Directory, name.c_str(), AT_SYMLINK_FOLLOW);
  // Without /proc, the file itself (allowed to the superuser only).
  if (linked == -1 && errno == ENOENT)
    linked = Calls().LinkAt(File, "", Directory, name.c_str(), AT_EMPTY_PATH);
  if (linked == -1 && errno == EEXIST)
    return false;
  Check("linkat", linked);
  Name = name;
  return true;
}

void Replacement::RenameOver(const std::string &base) {
  Check("renameat2", Calls().RenameAt(Directory, Name.c_str(), Directory, base.c_str(), 0));
  Name.clear();
}

void Replacement::Sync() { Check("fsync", Calls().Sync(File)); }

bool Replacement::Commit(const std::string &base, const struct stat *old,
                         const struct stat *claimed) {
  GiveOwner();
  GiveMode(old);
  if (!(claimed == nullptr ? TakeFreeName(base) : TakeClaimedName(base, *claimed)))
    return false;
  Check("fsync", Calls().Sync(Directory));
  const int file = File;
  File = -1;
  Check("close", Calls().Close(file));
  return true;
}

// An unnamed file is linked at the name, a hidden one renamed there, each
// only while nothing stands there.
bool Replacement::TakeFreeName(const std::string &base) {
  if (Name.empty()) {
    if (!TryLinkAs(base))
      return false;
    Name.clear();
    return true;
  }
  if (Calls().RenameAt(Directory, Name.c_str(), Directory, base.c_str(), RENAME_NOREPLACE) == 0) {
    Name.clear();
    return true;
  }
  if (errno == EEXIST)
    return false;
  if (!RenameFlagsUnsupported(errno))
    ThrowLastError("renameat2");
  RenameOver(base);
  return true;
}

// Exchanged, the claimed file comes out at the hidden name, where it is
// checked and removed (a removal that fails is tried again when the
// replacement goes); anything else that comes out goes back.
bool Replacement::TakeClaimedName(const std::string &base, const struct stat &claimed) {
  if (Name.empty())
    UnderAFreshName([this](const std::string &name) { return TryLinkAs(name); });
  if (Calls().RenameAt(Directory, Name.c_str(), Directory, base.c_str(), RENAME_EXCHANGE) == -1) {
    if (errno == ENOENT)
      return false;
    if (!RenameFlagsUnsupported(errno))
      ThrowLastError("renameat2");
    RenameOver(base);
    return true;
  }
  struct stat out {};
  if (Calls().StatusAt(Directory, Name.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(out, claimed) && !MarkedReadOnly(out)) {
    if (Calls().UnlinkAt(Directory, Name.c_str(), 0) == 0)
      Name.clear();
    return true;
  }
  if (Calls().RenameAt(Directory, Name.c_str(), Directory, base.c_str(), RENAME_EXCHANGE) == -1) {
    Name.clear(); // what came out stays where it is
    ThrowLastError("renameat2");
  }
  return false;
}

void Replacement::Discard() {
  if (!Name.empty())
    Calls().UnlinkAt(Directory, Name.c_str(), 0);
  Name.clear();
  if (File != -1)
    Calls().Close(File);
  File = -1;
}

} // namespace korvane
