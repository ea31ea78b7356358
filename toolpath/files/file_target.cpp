// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_target.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

// The kernel's own limit on links followed in one name.
constexpr int MostLinksFollowed = 40;

// A part looked at where it stands: the link itself, not what it leads to.
constexpr int LookFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// The number a descriptor directory's entry is named by. (The walk meets
// only entries that are there, which the kernel names without a sign or a
// leading zero: "007" is no entry.)
std::optional<int> DescriptorNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return std::stoi(std::string(digits));
}

// Whether the directory is the one that a path of /proc names (looked up
// only to tell what the walk holds, never to be written in).
bool SameAs(const struct stat &directory, const char *path) {
  struct stat named {};
  return Calls().StatusAt(AT_FDCWD, path, &named, 0) == 0 && SameFile(directory, named);
}

bool OnProc(const struct stat &directory) {
  struct stat proc {};
  return Calls().StatusAt(AT_FDCWD, "/proc", &proc, 0) == 0 && directory.st_dev == proc.st_dev;
}

bool OwnDescriptorDirectory(const struct stat &directory) {
  return SameAs(directory, "/proc/self/fd") || SameAs(directory, "/proc/thread-self/fd");
}

// The four user ids (real, effective, saved, file system) of the process
// whose descriptor directory this is, read from its status beside it; the
// directory's owner would not do, for a process that may not be dumped
// leaves its directories to root.
std::vector<long> ProcessUsers(int descriptors) {
  const HeldDescriptor process(Calls().OpenAt(descriptors, "..", LookFlags | O_DIRECTORY, 0));
  Check("openat", process.Get(), "..");
  const HeldDescriptor status(Calls().OpenAt(process.Get(), "status", O_RDONLY | O_CLOEXEC, 0));
  Check("openat", status.Get(), "status");
  std::string text;
  char chunk[4096];
  for (ssize_t got;
       (got = Uninterrupted([&] {
          return Calls().ReadAt(status.Get(), chunk, sizeof chunk, static_cast<off_t>(text.size()));
        })) != 0;) {
    Check("pread", got, "status");
    text.append(chunk, static_cast<std::size_t>(got));
  }
  const std::size_t line = text.find("\nUid:");
  std::istringstream ids(line == std::string::npos ? "" : text.substr(line + 5));
  std::vector<long> users(4, -1);
  for (long &user : users)
    ids >> user;
  return users;
}

bool ThisUsersProcess(int descriptors) {
  const std::vector<long> users = ProcessUsers(descriptors);
  return std::all_of(users.begin(), users.end(),
                     [](long user) { return user == static_cast<long>(::geteuid()); });
}

// The link's text, read through the link's own descriptor.
std::string LinkText(int link) {
  char content[PATH_MAX];
  const ssize_t length = Calls().ReadLinkAt(link, "", content, sizeof content);
  Check("readlinkat", length);
  if (length == 0 || static_cast<std::size_t>(length) == sizeof content)
    throw InOutError(InvalidFilename);
  return {content, static_cast<std::size_t>(length)};
}

bool InGroup(gid_t group) {
  if (group == ::getegid())
    return true;
  std::vector<gid_t> groups(static_cast<std::size_t>(NGROUPS_MAX));
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  for (int i = 0; i < count; ++i)
    if (groups[static_cast<std::size_t>(i)] == group)
      return true;
  return false;
}

// Whether a new file of this user's can be given the old file's owner and
// group. (A sticky directory's rename then never refuses: the runner owns
// the file or is the superuser.)
bool MayGiveOwner(const struct stat &file) {
  return ::geteuid() == 0 || (file.st_uid == ::geteuid() && InGroup(file.st_gid));
}

bool DirectoryWritable(int directory) {
  if (Calls().AccessAt(directory, ".", W_OK | X_OK, AT_EACCESS) == 0)
    return true;
  if (errno == EACCES || errno == EROFS || errno == EPERM)
    return false;
  ThrowLastError("faccessat");
}

WriteWay WayFor(const FileTarget &target) {
  const bool replaceable = DirectoryWritable(target.Directory.Get()) &&
                           target.Status.st_nlink == 1 && MayGiveOwner(target.Status);
  return replaceable ? WriteWay::Replace : WriteWay::InPlace;
}

// The walk along a name, as the kernel resolves it but one part at a time
// on descriptors: each part is opened where it stands in the directory the
// walk holds (O_PATH, a link not followed) and looked at through what was
// opened, so that nothing swapped on the way between a look and a step can
// lead the walk elsewhere.
class TargetWalk {
public:
  explicit TargetWalk(const std::string &name) {
    Enter(name.front() == '/' ? "/" : ".");
    PushParts(name);
  }

  // A part is always pending while the walk goes on: a name that is not
  // empty, and a link's text, has a part or ends in a slash.
  FileTarget Walk() {
    for (;;) {
      const std::string part = std::move(Pending.back());
      Pending.pop_back();
      const bool last = Pending.empty();
      HeldDescriptor entry(Calls().OpenAt(At.Get(), part.c_str(), LookFlags, 0));
      if (entry.Get() == -1) {
        if (errno != ENOENT || !last)
          ThrowLastError("openat", part);
        return Ending(TargetKind::New, part, {});
      }
      const struct stat status = StatusOf(entry.Get());
      if (S_ISLNK(status.st_mode)) {
        if (std::optional<FileTarget> behind = Follow(entry.Get(), status, part, last))
          return std::move(*behind);
      } else if (last) {
        return Ending(S_ISREG(status.st_mode) ? TargetKind::Regular : TargetKind::Special, part,
                      status);
      } else if (!S_ISDIR(status.st_mode)) {
        throw CallFailure("openat", ENOTDIR, part);
      } else {
        At = std::move(entry);
        AtStatus = status;
      }
    }
  }

private:
  // Starts again from the root or the current directory.
  void Enter(const char *directory) {
    At = HeldDescriptor(Calls().OpenAt(AT_FDCWD, directory, LookFlags | O_DIRECTORY, 0));
    Check("openat", At.Get(), directory);
    AtStatus = StatusOf(At.Get());
  }

  // Puts a path's parts on the stack of parts still to walk, the first on
  // top; a path that ends in a slash names a directory, so "." ends it.
  void PushParts(const std::string &path) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= path.size();) {
      const std::size_t slash = std::min(path.find('/', start), path.size());
      if (slash > start)
        parts.push_back(path.substr(start, slash - start));
      start = slash + 1;
    }
    if (path.back() == '/')
      parts.push_back(".");
    Pending.insert(Pending.end(), parts.rbegin(), parts.rend());
  }

  // Follows a link, or ends the walk on a descriptor it stands for: one of
  // this process's own, or another process's that leads to no regular file.
  std::optional<FileTarget> Follow(int link, const struct stat &status, const std::string &part,
                                   bool last) {
    if (++Links > MostLinksFollowed)
      throw InOutError(NameNotResolved);
    const std::optional<int> number = DescriptorNumber(part);
    if (number && OnProc(AtStatus)) {
      if (OwnDescriptorDirectory(AtStatus)) {
        if (last && Calls().DescriptorFlags(*number) != -1) {
          FileTarget own;
          own.Kind = TargetKind::OwnDescriptor;
          own.Descriptor = *number;
          return own;
        }
      } else if (std::optional<FileTarget> special = BehindProcess(part, last)) {
        return special;
      }
    }
    if (SharedDirectoryProtects(status, AtStatus))
      throw InOutError(FileAccessDenied);
    const std::string text = LinkText(link);
    if (text.front() == '/')
      Enter("/");
    PushParts(text);
    return std::nullopt;
  }

  // Another process's descriptor, followed only when that process is this
  // user's: the kernel alone follows it (its text is no path: a pipe's
  // "pipe:[4026]", a removed file's old name with " (deleted)"). What is
  // not a regular file is written through it; a regular file only at the
  // name it still has, which the walk goes on to.
  std::optional<FileTarget> BehindProcess(const std::string &part, bool last) {
    if (!ThisUsersProcess(At.Get()))
      throw InOutError(FileAccessDenied);
    if (!last)
      return std::nullopt;
    const HeldDescriptor followed(Calls().OpenAt(At.Get(), part.c_str(), O_PATH | O_CLOEXEC, 0));
    Check("openat", followed.Get(), part);
    const struct stat behind = StatusOf(followed.Get());
    if (S_ISREG(behind.st_mode)) {
      Behind = behind;
      return std::nullopt;
    }
    FileTarget special = Ending(TargetKind::Special, part, behind);
    special.ThroughProcess = true;
    return special;
  }

  // A file behind another process's descriptor is written only at the name
  // it still has; a removed one, or one whose name now leads elsewhere, is
  // not found.
  FileTarget Ending(TargetKind kind, const std::string &part, const struct stat &status) {
    if (Behind && (kind != TargetKind::Regular || !SameFile(status, *Behind)))
      throw InOutError(FileNotFound);
    if ((S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode)) &&
        SharedDirectoryProtects(status, AtStatus))
      throw InOutError(FileAccessDenied);
    FileTarget target;
    target.Kind = kind;
    target.Directory = std::move(At);
    target.Base = part;
    target.Status = status;
    if (kind == TargetKind::Regular)
      target.Way = WayFor(target);
    return target;
  }

  HeldDescriptor At;
  struct stat AtStatus {};
  std::vector<std::string> Pending;
  int Links = 0;
  std::optional<struct stat> Behind;
};

} // namespace

bool SharedDirectoryProtects(const struct stat &entry, const struct stat &directory) {
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return shared && entry.st_uid != ::geteuid() && entry.st_uid != directory.st_uid;
}

FileTarget LocateTarget(const char *name) {
  if (*name == '\0')
    throw InOutError(InvalidFilename);
  return TargetWalk(name).Walk();
}

} // namespace korvane
