// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/rollback_journal.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/file_lock.h"
#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

// The size of the blocks copied, and of those the checksum is taken over.
constexpr std::size_t BlockBytes = 1 << 20;

constexpr char Magic[8] = {'K', 'O', 'R', 'V', 'J', 'R', 'N', '1'};

// What stands before the path and the old bytes. The checksum is taken with
// its own field zero.
struct Header {
  char Magic[8];
  std::uint64_t Checksum;
  std::uint64_t Device;
  std::uint64_t Inode;
  std::uint64_t OldLength;
  std::uint64_t PathLength;
};

// A 64-bit hash of the bytes, a word at a time (FNV-1a's prime).
class Checksum {
public:
  void Add(const char *bytes, std::size_t length) {
    for (; length >= 8; bytes += 8, length -= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes, 8);
      Mix(word);
    }
    for (; length > 0; ++bytes, --length)
      Mix(static_cast<unsigned char>(*bytes));
  }
  std::uint64_t Value() const { return Sum; }

private:
  void Mix(std::uint64_t word) {
    Sum = (Sum ^ word) * 0x100000001b3ULL;
    Sum ^= Sum >> 29;
  }
  std::uint64_t Sum = 0xcbf29ce484222325ULL;
};

// A descriptor closed when it goes.
struct Owned {
  int Value;
  ~Owned() {
    if (Value != -1)
      Calls().Close(Value);
  }
};

std::string StateHome() {
  const char *state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/')
    return state;
  const char *home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return std::string(home) + "/.local/state";
  const passwd *user = ::getpwuid(::geteuid());
  if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/')
    throw InOutError(FileNotFound);
  return std::string(user->pw_dir) + "/.local/state";
}

// Every directory on the way that is missing is made, for the user alone,
// and its parent synced, so that a journal in it outlasts a power cut.
void MakeDirectories(const std::string &path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (Calls().MakeDirectoryAt(AT_FDCWD, prefix.c_str(), 0700) == 0) {
      const Owned parent{Calls().Open(prefix.substr(0, prefix.rfind('/') + 1).c_str(),
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)};
      Check(parent.Value);
      Check(Calls().Sync(parent.Value));
    } else if (errno != EEXIST)
      ThrowLastError();
    if (slash == std::string::npos)
      return;
  }
}

// The user's own directory of journals, which no one else may write: a
// journal planted by another would be written into the user's files. -1
// when there is none and none is to be made.
int OpenStateDirectory(bool make) {
  const std::string path = StateHome() + "/korvane";
  if (make)
    MakeDirectories(path);
  const int directory =
      Calls().Open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (directory == -1 && errno == ENOENT && !make)
    return -1;
  Check(directory);
  Owned closing{directory};
  struct stat status {};
  Check(Calls().FileStatus(directory, &status));
  if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    throw InOutError(FileAccessDenied);
  closing.Value = -1;
  return directory;
}

std::string JournalName(const struct stat &file) {
  return std::to_string(file.st_dev) + "-" + std::to_string(file.st_ino) + ".journal";
}

constexpr std::string_view JournalEnd = ".journal";
constexpr std::string_view TornEnd = ".journal-new";

bool EndsWith(const std::string &name, std::string_view end) {
  return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

void WriteAllAt(int to, const char *bytes, std::size_t length, std::uint64_t offset) {
  while (length > 0) {
    const ssize_t written = Calls().WriteAt(to, bytes, length, static_cast<off_t>(offset));
    if (written == -1 && errno == EINTR)
      continue;
    // A write that takes nothing and names no error is a device that is
    // full.
    if (written == 0)
      throw InOutError(InOutNumberFor(ENOSPC));
    if (written == -1)
      throw InOutError(InOutNumberFor(WriteError(to, errno)));
    bytes += written;
    length -= static_cast<std::size_t>(written);
    offset += static_cast<std::uint64_t>(written);
  }
}

// Hands `length` bytes of the file, from `offset` on, to `use` in blocks of
// BlockBytes (the last may be shorter); a file that ends sooner is one that
// another program cut.
template <typename Use>
void ForEachBlock(int from, std::uint64_t offset, std::uint64_t length, Use use) {
  const std::unique_ptr<char[]> block(new char[BlockBytes]);
  std::size_t filled = 0;
  while (length > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(
        BlockBytes - filled, length));
    const ssize_t got = Calls().ReadAt(from, block.get() + filled, want, static_cast<off_t>(offset));
    if (got == -1 && errno == EINTR)
      continue;
    if (got == -1)
      ThrowLastError();
    if (got == 0)
      throw InOutError(SharingViolation);
    filled += static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::uint64_t>(got);
    if (filled == BlockBytes || length == 0) {
      use(block.get(), filled);
      filled = 0;
    }
  }
}

// The header as it is hashed and written: its checksum zero.
std::string StartOf(const struct stat &file, const std::string &path) {
  Header header{};
  std::memcpy(header.Magic, Magic, sizeof Magic);
  header.Device = file.st_dev;
  header.Inode = file.st_ino;
  header.OldLength = static_cast<std::uint64_t>(file.st_size);
  header.PathLength = path.size();
  return std::string(reinterpret_cast<const char *>(&header), sizeof header) + path;
}

// A journal's header and path, when it is a journal of this form and of
// exactly the length they give; its checksum still to be checked.
bool ReadStart(int journal, Header &header, std::string &path) {
  struct stat status {};
  Check(Calls().FileStatus(journal, &status));
  if (Calls().ReadAt(journal, &header, sizeof header, 0) != sizeof header ||
      std::memcmp(header.Magic, Magic, sizeof Magic) != 0 || header.PathLength == 0 ||
      header.PathLength > 4096 ||
      static_cast<std::uint64_t>(status.st_size) !=
          sizeof header + header.PathLength + header.OldLength)
    return false;
  path.resize(header.PathLength);
  return Calls().ReadAt(journal, path.data(), path.size(), sizeof header) ==
             static_cast<ssize_t>(path.size()) &&
         path.front() == '/';
}

bool Whole(int journal, Header header, const std::string &path) {
  const std::uint64_t written = header.Checksum;
  header.Checksum = 0;
  Checksum sum;
  sum.Add(reinterpret_cast<const char *>(&header), sizeof header);
  sum.Add(path.data(), path.size());
  ForEachBlock(journal, sizeof header + path.size(), header.OldLength,
               [&](const char *bytes, std::size_t length) { sum.Add(bytes, length); });
  return sum.Value() == written;
}

// What a start does with a journal that no live run holds.
enum class Verdict { RolledBack, Stale, Later };

// The file is found again by its path, and must be the very file, locked by
// no one: a file that is gone, or is another now, is left alone; one that
// another program holds, or that cannot be opened now, is tried again at a
// later start.
Verdict RollBackFrom(int journal, std::string &path) {
  Header header{};
  if (!ReadStart(journal, header, path) || !Whole(journal, header, path))
    return Verdict::Stale;
  const Owned file{Calls().Open(path.c_str(),
                                O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0)};
  if (file.Value == -1)
    return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? Verdict::Stale : Verdict::Later;
  struct stat status {};
  Check(Calls().FileStatus(file.Value, &status));
  if (!S_ISREG(status.st_mode) || status.st_dev != header.Device || status.st_ino != header.Inode)
    return Verdict::Stale;
  if (!LockBothWays(file.Value))
    return Verdict::Later;
  CopyOver(journal, sizeof header + path.size(), file.Value, header.OldLength);
  return Verdict::RolledBack;
}

// A journal, or a torn one under its temporary name, that no live run
// holds; a journal that is still named after its lock is taken (its run may
// have removed it meanwhile, and ended).
bool RollBackOne(int directory, const std::string &name, std::string &path) {
  const bool journal = EndsWith(name, JournalEnd);
  if (!journal && !EndsWith(name, TornEnd))
    return false;
  const Owned opened{
      Calls().OpenAt(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0)};
  if (opened.Value == -1 || Calls().WholeLock(opened.Value, LOCK_EX | LOCK_NB) == -1 ||
      !StillNamed(opened.Value, directory, name.c_str()))
    return false;
  const Verdict verdict = journal ? RollBackFrom(opened.Value, path) : Verdict::Stale;
  if (verdict == Verdict::Later)
    return false;
  Check(Calls().UnlinkAt(directory, name.c_str(), 0));
  Check(Calls().Sync(directory));
  return verdict == Verdict::RolledBack;
}

std::vector<std::string> EntryNames(int directory) {
  DIR *listing = Calls().OpenListing(directory);
  if (listing == nullptr)
    ThrowLastError();
  std::vector<std::string> names;
  while (const dirent *entry = Calls().NextEntry(listing))
    names.emplace_back(entry->d_name);
  Calls().CloseListing(listing);
  return names;
}

} // namespace

void CopyOver(int from, std::uint64_t fromOffset, int to, std::uint64_t length) {
  std::uint64_t at = 0;
  ForEachBlock(from, fromOffset, length, [&](const char *bytes, std::size_t size) {
    WriteAllAt(to, bytes, size, at);
    at += size;
  });
  Check(Calls().Truncate(to, static_cast<off_t>(length)));
  Check(Calls().Sync(to));
}

// Until it is renamed into place, the journal is a torn one for any start
// that finds it with no run holding it.
RollbackJournal::RollbackJournal(int file, const std::string &path)
    : Directory(OpenStateDirectory(true)) {
  std::string named;
  try {
    struct stat status {};
    Check(Calls().FileStatus(file, &status));
    Name = JournalName(status);
    named = Name + "-new";
    Journal = Calls().OpenAt(Directory, named.c_str(),
                             O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    Check(Journal);
    if (Calls().WholeLock(Journal, LOCK_EX | LOCK_NB) == -1)
      throw InOutError(errno == EWOULDBLOCK ? SharingViolation : InOutNumberFor(errno));
    const std::string start = StartOf(status, path);
    WriteAllAt(Journal, start.data(), start.size(), 0);
    Checksum sum;
    sum.Add(start.data(), start.size());
    std::uint64_t at = start.size();
    ForEachBlock(file, 0, static_cast<std::uint64_t>(status.st_size),
                 [&](const char *bytes, std::size_t length) {
                   sum.Add(bytes, length);
                   WriteAllAt(Journal, bytes, length, at);
                   at += length;
                 });
    const std::uint64_t checksum = sum.Value();
    WriteAllAt(Journal, reinterpret_cast<const char *>(&checksum), sizeof checksum,
               offsetof(Header, Checksum));
    Check(Calls().Sync(Journal));
    if (Calls().RenameAt(Directory, named.c_str(), Directory, Name.c_str(), RENAME_NOREPLACE) ==
        -1)
      throw InOutError(errno == EEXIST ? SharingViolation : InOutNumberFor(errno));
    named = Name;
    Check(Calls().Sync(Directory));
  } catch (...) {
    if (Journal != -1)
      Calls().UnlinkAt(Directory, named.c_str(), 0);
    Name.clear();
    Close();
    throw;
  }
}

RollbackJournal::~RollbackJournal() { Close(); }

void RollbackJournal::Close() noexcept {
  if (Journal != -1)
    Calls().Close(Journal);
  Journal = -1;
  if (Directory != -1)
    Calls().Close(Directory);
  Directory = -1;
}

void RollbackJournal::PutBack(int file) const {
  Header header{};
  std::string path;
  if (!ReadStart(Journal, header, path))
    throw InOutError(SharingViolation);
  CopyOver(Journal, sizeof header + path.size(), file, header.OldLength);
}

void RollbackJournal::Unlink() { Check(Calls().UnlinkAt(Directory, Name.c_str(), 0)); }

void RollbackJournal::SyncDirectory() { Check(Calls().Sync(Directory)); }

int UnnamedScratchFile() {
  int scratch = -1;
  try {
    const Owned directory{OpenStateDirectory(true)};
    scratch = Calls().OpenAt(directory.Value, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } catch (const InOutError &) {
    // No state directory: the temporary directory holds it.
  }
  if (scratch == -1) {
    const char *temporary = std::getenv("TMPDIR");
    scratch = Calls().OpenAt(AT_FDCWD,
                             temporary == nullptr || *temporary == '\0' ? "/tmp" : temporary,
                             O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  }
  Check(scratch);
  return scratch;
}

std::vector<std::string> RollBackCutOffRuns() noexcept {
  std::vector<std::string> rolledBack;
  try {
    const Owned directory{OpenStateDirectory(false)};
    if (directory.Value == -1)
      return rolledBack;
    for (const std::string &name : EntryNames(directory.Value)) {
      std::string path;
      try {
        if (RollBackOne(directory.Value, name, path))
          rolledBack.push_back(path);
      } catch (const InOutError &) {
        // Left for a later start.
      }
    }
  } catch (...) {
    // No journals can be read: nothing to roll back.
  }
  return rolledBack;
}

} // namespace korvane
