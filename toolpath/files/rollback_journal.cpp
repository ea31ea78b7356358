// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/rollback_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/file_lock.h"
#include "files/file_target.h"
#include "files/journal_form.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

// The blocks copied, and hashed: whole ones but the last.
constexpr std::size_t BlockBytes = 1 << 20;
constexpr const char *TornEnd = ".journal-new";

using Header = JournalHeader;

std::string StateDirectoryPath() {
  const char *state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/')
    return std::string(state) + "/korvane";
  const char *home = std::getenv("HOME");
  const passwd *user = home != nullptr && home[0] == '/' ? nullptr : ::getpwuid(::geteuid());
  if (user != nullptr)
    home = user->pw_dir;
  if (home == nullptr || home[0] != '/')
    throw InOutError(FileNotFound);
  return std::string(home) + "/.local/state/korvane";
}

// Every directory on the way that is missing is made, for the user alone,
// and its parent synced, so that a journal in it outlasts a power cut.
void MakeDirectories(const std::string &path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string made = path.substr(0, slash);
    if (Calls().MakeDirectoryAt(AT_FDCWD, made.c_str(), 0700) == 0) {
      const HeldDescriptor parent{Calls().Open(made.substr(0, made.rfind('/') + 1).c_str(),
                                               O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)};
      Check("open", parent.Get(), made.substr(0, made.rfind('/') + 1));
      Check("fsync", Calls().Sync(parent.Get()));
    } else if (errno != EEXIST)
      ThrowLastError("mkdirat", made);
    if (slash == std::string::npos)
      return;
  }
}

// The user's own directory of journals, which no one else may write (a
// journal planted there would be written into the user's file); -1 when
// there is none and none is to be made.
int OpenStateDirectory(bool make) {
  const std::string path = StateDirectoryPath();
  if (make)
    MakeDirectories(path);
  HeldDescriptor directory{
      Calls().Open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0)};
  if (directory.Get() == -1 && errno == ENOENT && !make)
    return -1;
  Check("open", directory.Get(), path);
  const struct stat status = StatusOf(directory.Get());
  if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    throw InOutError(FileAccessDenied);
  return directory.Release();
}

// A journal's path, for a failure's message.
std::string JournalPath(const std::string &name) { return StateDirectoryPath() + "/" + name; }

bool EndsWith(const std::string &name, std::string_view end) {
  return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// (path: as in FailedCall.)
void WriteAllAt(int to, const char *bytes, std::size_t length, std::uint64_t offset,
                const std::string &path = "") {
  while (length > 0) {
    const ssize_t written = Uninterrupted(
        [&] { return Calls().WriteAt(to, bytes, length, static_cast<off_t>(offset)); });
    // Nothing taken and no error named: a device that is full.
    if (written <= 0)
      throw CallFailure("pwrite", written == 0 ? ENOSPC : WriteError(to, errno), path);
    bytes += written;
    length -= static_cast<std::size_t>(written);
    offset += static_cast<std::uint64_t>(written);
  }
}

// Hands `length` bytes of the file from `offset` on to `use`, a block at a
// time; a file that ends sooner is one that another program cut.
template <typename Use>
void ForEachBlock(int from, std::uint64_t offset, std::uint64_t length, Use use) {
  const std::unique_ptr<char[]> block(new char[BlockBytes]);
  for (std::size_t filled = 0; length > 0;) {
    const std::size_t want = std::min<std::uint64_t>(BlockBytes - filled, length);
    const ssize_t got = Uninterrupted([&] {
      return Calls().ReadAt(from, block.get() + filled, want, static_cast<off_t>(offset));
    });
    Check("pread", got);
    if (got == 0)
      throw InOutError(SharingViolation);
    filled += static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::uint64_t>(got);
    if (filled == BlockBytes || length == 0)
      use(block.get(), std::exchange(filled, 0));
  }
}

// Up to `length` bytes from `offset` on, fewer where the file ends first.
std::string ReadSome(int from, std::uint64_t offset, std::uint64_t length) {
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t read = Uninterrupted([&] {
      return Calls().ReadAt(from, bytes.data() + got, bytes.size() - got,
                            static_cast<off_t>(offset + got));
    });
    Check("pread", read);
    if (read == 0)
      break;
    got += static_cast<std::size_t>(read);
  }
  bytes.resize(got);
  return bytes;
}

// A journal's header and path, when its form and length are a journal's
// and its checksum is that of its header and bytes.
bool ReadWhole(int journal, Header &header, std::string &path) {
  const struct stat status = StatusOf(journal);
  if (Calls().ReadAt(journal, &header, sizeof header, 0) != sizeof header ||
      !HeaderFits(header, static_cast<std::uint64_t>(status.st_size)))
    return false;
  path.resize(header.PathLength);
  if (Calls().ReadAt(journal, path.data(), path.size(), sizeof header) !=
          static_cast<ssize_t>(path.size()) ||
      path.front() != '/')
    return false;
  Header hashed = header;
  hashed.Checksum = 0;
  const std::string start =
      JournalStart(hashed, path) + ReadSome(journal, sizeof header + path.size(), header.KeptNew);
  std::uint64_t sum = JournalHash(JournalHashStart, start.data(), start.size());
  ForEachBlock(journal, start.size(), header.OldLength,
               [&](const char *bytes, std::size_t length) { sum = JournalHash(sum, bytes, length); });
  return sum == header.Checksum;
}

// Whether the file holds what a cut-off run can have left (see
// WhatACutOffRunLeft): a file that another program wrote since, under the
// same inode, holds other bytes.
bool LeftByACutOffRun(int file, const struct stat &status, int journal, const Header &header) {
  const std::uint64_t kept = sizeof header + header.PathLength;
  return WhatACutOffRunLeft(
      static_cast<std::uint64_t>(status.st_size), ReadSome(file, 0, KeptNewBytes), header,
      ReadSome(journal, kept, header.KeptNew),
      ReadSome(journal, kept + header.KeptNew,
               std::min<std::uint64_t>(KeptNewBytes, header.OldLength)));
}

// Whether the file's directory is on the journal's disk: where it is not
// (the disk not mounted, or mounted elsewhere), the file may come back.
bool DirectoryOnTheDisk(const std::string &path, const Header &header) {
  const HeldDescriptor directory{Calls().Open(path.substr(0, path.rfind('/') + 1).c_str(),
                                              O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)};
  return directory.Get() != -1 && StatusOf(directory.Get()).st_dev == header.Device;
}

// What a start does with a journal that no live run holds.
enum class Verdict { RolledBack, Stale, Later };

// The file is found again by its path, and must be the very file, held by
// no one, with what a cut-off run left in it. A file that is gone from a
// directory still on its disk, another file in its place, or the same file
// with other bytes in it now, is left alone and the journal goes; a file
// out of reach (its disk not there, or there under another device number:
// then its inode and its bytes must tell it), one that another program
// holds, or one that cannot be opened now, waits for a later start.
Verdict RollBackFrom(int journal, std::string &path) {
  Header header{};
  if (!ReadWhole(journal, header, path))
    return Verdict::Stale;
  const HeldDescriptor file{
      Calls().Open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0)};
  if (file.Get() == -1) {
    const bool gone = errno == ENOENT || errno == ELOOP || errno == ENOTDIR;
    return gone && DirectoryOnTheDisk(path, header) ? Verdict::Stale : Verdict::Later;
  }
  const struct stat status = StatusOf(file.Get());
  const bool sameDisk = status.st_dev == header.Device;
  if (!S_ISREG(status.st_mode) || status.st_ino != header.Inode)
    return sameDisk ? Verdict::Stale : Verdict::Later;
  if (!LockBothWays(file.Get()))
    return Verdict::Later;
  if (!LeftByACutOffRun(file.Get(), status, journal, header))
    return sameDisk ? Verdict::Stale : Verdict::Later;
  CopyOver(journal, sizeof header + path.size() + header.KeptNew, file.Get(), header.OldLength);
  return Verdict::RolledBack;
}

// A journal, or a torn one under its temporary name, that no live run
// holds: still named once its lock is taken (its run may have removed it
// meanwhile, and ended).
bool RollBackOne(int directory, const std::string &name, std::string &path) {
  const bool journal = EndsWith(name, ".journal");
  if (!journal && !EndsWith(name, TornEnd))
    return false;
  const HeldDescriptor opened{
      Calls().OpenAt(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0)};
  if (opened.Get() == -1 || Calls().WholeLock(opened.Get(), LOCK_EX | LOCK_NB) == -1 ||
      !StillNamed(opened.Get(), directory, name.c_str()))
    return false;
  const Verdict verdict = journal ? RollBackFrom(opened.Get(), path) : Verdict::Stale;
  if (verdict == Verdict::Later)
    return false;
  Check("unlinkat", Calls().UnlinkAt(directory, name.c_str(), 0));
  Check("fsync", Calls().Sync(directory));
  return verdict == Verdict::RolledBack;
}

} // namespace

void CopyOver(int from, std::uint64_t fromOffset, int to, std::uint64_t length) {
  std::uint64_t at = 0;
  ForEachBlock(from, fromOffset, length, [&](const char *bytes, std::size_t size) {
    WriteAllAt(to, bytes, size, std::exchange(at, at + size));
  });
  Check("ftruncate", Calls().Truncate(to, static_cast<off_t>(length)));
  Check("fsync", Calls().Sync(to));
}

// Until it is renamed into place, the journal is a torn one to any start
// that finds it unlocked.
RollbackJournal::RollbackJournal(int file, const std::string &path, int replacement)
    : Directory(OpenStateDirectory(true)) {
  std::string named;
  try {
    const struct stat status = StatusOf(file);
    Name = std::to_string(status.st_dev) + "-" + std::to_string(status.st_ino) + ".journal";
    named = Name + "-new";
    Journal = Calls().OpenAt(Directory, named.c_str(),
                             O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    Check("openat", Journal, JournalPath(named));
    if (Uninterrupted([this] { return Calls().WholeLock(Journal, LOCK_EX | LOCK_NB); }) == -1) {
      if (errno == EWOULDBLOCK)
        throw InOutError(SharingViolation);
      ThrowLastError("flock", JournalPath(named));
    }
    const auto newLength = static_cast<std::uint64_t>(StatusOf(replacement).st_size);
    const std::string newStart =
        ReadSome(replacement, 0, std::min<std::uint64_t>(KeptNewBytes, newLength));
    Header header{JournalMagic,
                  0,
                  status.st_dev,
                  status.st_ino,
                  static_cast<std::uint64_t>(status.st_size),
                  newLength,
                  path.size(),
                  newStart.size()};
    const std::string start = JournalStart(header, path) + newStart;
    WriteAllAt(Journal, start.data(), start.size(), 0, JournalPath(named));
    header.Checksum = JournalHash(JournalHashStart, start.data(), start.size());
    std::uint64_t at = start.size();
    ForEachBlock(file, 0, header.OldLength, [&](const char *bytes, std::size_t length) {
      header.Checksum = JournalHash(header.Checksum, bytes, length);
      WriteAllAt(Journal, bytes, length, std::exchange(at, at + length), JournalPath(named));
    });
    Start = start.size();
    OldLength = header.OldLength;
    WriteAllAt(Journal, reinterpret_cast<const char *>(&header.Checksum), sizeof header.Checksum,
               offsetof(Header, Checksum), JournalPath(named));
    Check("fsync", Calls().Sync(Journal), JournalPath(named));
    if (Calls().RenameAt(Directory, named.c_str(), Directory, Name.c_str(), RENAME_NOREPLACE) ==
        -1) {
      if (errno == EEXIST)
        throw InOutError(SharingViolation);
      ThrowLastError("renameat2", JournalPath(named));
    }
    named = Name;
    Check("fsync", Calls().Sync(Directory), StateDirectoryPath());
  } catch (...) {
    if (Journal != -1)
      Calls().UnlinkAt(Directory, named.c_str(), 0);
    Close();
    throw;
  }
}

RollbackJournal::~RollbackJournal() { Close(); }

void RollbackJournal::Close() noexcept {
  for (int *descriptor : {&Journal, &Directory})
    if (*descriptor != -1)
      Calls().Close(std::exchange(*descriptor, -1));
}

void RollbackJournal::PutBack(int file) const { CopyOver(Journal, Start, file, OldLength); }

void RollbackJournal::Unlink() {
  Check("unlinkat", Calls().UnlinkAt(Directory, Name.c_str(), 0), JournalPath(Name));
}

void RollbackJournal::SyncDirectory() {
  Check("fsync", Calls().Sync(Directory), StateDirectoryPath());
}

int UnnamedScratchFile() {
  int scratch = -1;
  try {
    const HeldDescriptor directory{OpenStateDirectory(true)};
    scratch = Calls().OpenAt(directory.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } catch (const InOutError &) {
    // No state directory: the temporary directory holds it.
  }
  const char *temporary = std::getenv("TMPDIR");
  if (scratch == -1)
    scratch =
        Calls().OpenAt(AT_FDCWD, temporary == nullptr || *temporary == '\0' ? "/tmp" : temporary,
                       O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  Check("openat(O_TMPFILE)", scratch);
  return scratch;
}

std::vector<std::string> RollBackCutOffRuns() noexcept {
  std::vector<std::string> rolledBack;
  try {
    const HeldDescriptor directory{OpenStateDirectory(false)};
    DIR *listing = directory.Get() == -1 ? nullptr : Calls().OpenListing(directory.Get());
    std::vector<std::string> names;
    while (const dirent *entry = listing == nullptr ? nullptr : Calls().NextEntry(listing))
      names.emplace_back(entry->d_name);
    if (listing != nullptr)
      Calls().CloseListing(listing);
    for (const std::string &name : names) {
      std::string path;
      try {
        if (RollBackOne(directory.Get(), name, path))
          rolledBack.push_back(path);
      } catch (const InOutError &) {
        // Left for a later start.
      }
    }
  } catch (...) {
    // No journals can be read: nothing is rolled back.
  }
  return rolledBack;
}

} // namespace korvane
