// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_target.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <optional>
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

std::string DirectoryOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The number a descriptor directory's entry is named by, written as the
// kernel names it: no sign, no leading zero ("007" is no entry there).
std::optional<int> DescriptorNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos ||
      (digits.size() > 1 && digits.front() == '0'))
    return std::nullopt;
  return std::stoi(std::string(digits));
}

bool SameDirectory(const struct stat &a, const char *path) {
  struct stat b {};
  return Calls().StatusAt(AT_FDCWD, path, &b, 0) == 0 && SameFile(a, b);
}

// The open descriptor of this process that a name stands for, if it is one:
// a number in this process's (or this thread's) descriptor directory of
// /proc, however the name reaches it (/dev/fd/1, /proc/self/fd/1, ...).
std::optional<int> OwnDescriptorNamed(const std::string &path) {
  const std::optional<int> number = DescriptorNumber(BaseOf(path));
  struct stat directory {};
  if (!number || Calls().StatusAt(AT_FDCWD, DirectoryOf(path).c_str(), &directory, 0) == -1 ||
      !(SameDirectory(directory, "/proc/self/fd") ||
        SameDirectory(directory, "/proc/thread-self/fd")) ||
      Calls().DescriptorFlags(*number) == -1)
    return std::nullopt;
  return number;
}

// A descriptor of another process, named through its descriptor directory
// in /proc: the link's text there is no path to follow (a pipe's
// "pipe:[4026]", a removed file's old name with " (deleted)"); only the
// kernel can follow it.
bool AnotherProcessDescriptor(const std::string &path) {
  const std::string directory = DirectoryOf(path);
  struct stat proc {};
  struct stat holder {};
  return DescriptorNumber(BaseOf(path)) && BaseOf(directory) == "fd" &&
         Calls().StatusAt(AT_FDCWD, "/proc", &proc, 0) == 0 &&
         Calls().StatusAt(AT_FDCWD, directory.c_str(), &holder, 0) == 0 &&
         holder.st_dev == proc.st_dev;
}

struct stat StatusOf(const std::string &path, int flags) {
  struct stat status {};
  if (Calls().StatusAt(AT_FDCWD, path.c_str(), &status, flags) == -1)
    ThrowLastError();
  return status;
}

// The kernel follows a link in a sticky world-writable directory only for
// the link's owner or when the directory's owner owns the link too, so a
// link planted there by another user cannot aim someone's write elsewhere.
void CheckMayFollow(const struct stat &link, const std::string &directory) {
  const struct stat holder = StatusOf(directory, 0);
  const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
  if (shared && link.st_uid != ::geteuid() && link.st_uid != holder.st_uid)
    throw InOutError(FileAccessDenied);
}

std::string LinkText(const std::string &link) {
  char content[PATH_MAX];
  const ssize_t length = Calls().ReadLinkAt(AT_FDCWD, link.c_str(), content, sizeof content);
  if (length == -1)
    ThrowLastError();
  if (length == 0 || static_cast<std::size_t>(length) == sizeof content)
    throw InOutError(InvalidFilename);
  return {content, static_cast<std::size_t>(length)};
}

// The link's content, taken relative to the link's own directory.
std::string FollowLink(const std::string &link) {
  const std::string text = LinkText(link);
  return text.front() == '/' ? text : DirectoryOf(link) + "/" + text;
}

// Puts a path's parts on the stack of parts still to walk, the first on top.
void PushParts(std::vector<std::string> &pending, const std::string &path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start)
      parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// Walks a directory's path part by part, as the kernel resolves it, holding
// every link on the way to the rule of a shared directory: a link that
// another user planted in a sticky world-writable directory cannot lead the
// write elsewhere, wherever in the path it stands.
void CheckLinksOnTheWay(const std::string &directory) {
  std::vector<std::string> pending;
  PushParts(pending, directory);
  std::string reached = directory.front() == '/' ? "" : ".";
  for (int links = 0; !pending.empty();) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == ".")
      continue;
    const std::string path = reached + "/" + part;
    struct stat status {};
    if (Calls().StatusAt(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == -1)
      ThrowLastError();
    if (!S_ISLNK(status.st_mode)) {
      reached = path;
      continue;
    }
    if (++links > MostLinksFollowed)
      throw InOutError(InOutNumberFor(ELOOP));
    CheckMayFollow(status, reached.empty() ? "/" : reached);
    const std::string text = LinkText(path);
    if (text.front() == '/')
      reached.clear();
    PushParts(pending, text);
  }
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

bool DirectoryWritable(const std::string &directory) {
  if (Calls().AccessAt(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
    return true;
  if (errno == EACCES || errno == EROFS || errno == EPERM)
    return false;
  ThrowLastError();
}

WriteMode ModeFor(const FileTarget &target) {
  const bool replaceable = DirectoryWritable(target.Directory) && target.Status.st_nlink == 1 &&
                           MayGiveOwner(target.Status);
  return replaceable ? WriteMode::Replace : WriteMode::InPlace;
}

} // namespace

FileTarget LocateTarget(const char *name) {
  FileTarget target;
  target.Path = name;
  if (target.Path.empty())
    throw InOutError(InvalidFilename);
  std::optional<struct stat> behind;
  for (int links = 0;; ++links) {
    if (const std::optional<int> descriptor = OwnDescriptorNamed(target.Path)) {
      target.Kind = TargetKind::OwnDescriptor;
      target.Descriptor = *descriptor;
      return target;
    }
    struct stat status {};
    if (Calls().StatusAt(AT_FDCWD, target.Path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == -1) {
      if (errno != ENOENT)
        ThrowLastError();
      target.Kind = TargetKind::New;
      break;
    }
    if (!S_ISLNK(status.st_mode)) {
      target.Kind = S_ISREG(status.st_mode) ? TargetKind::Regular : TargetKind::Special;
      target.Status = status;
      break;
    }
    if (links == MostLinksFollowed)
      throw InOutError(InOutNumberFor(ELOOP));
    if (AnotherProcessDescriptor(target.Path)) {
      behind = StatusOf(target.Path, 0);
      if (!S_ISREG(behind->st_mode)) {
        target.Kind = TargetKind::Special;
        target.Status = *behind;
        target.ThroughProcess = true;
        break;
      }
    }
    CheckMayFollow(status, DirectoryOf(target.Path));
    target.Path = FollowLink(target.Path);
  }
  // A file behind another process's descriptor is written only at the name
  // it still has; a removed one, or one whose name now leads elsewhere, is
  // not found.
  if (behind && !target.ThroughProcess &&
      (target.Kind != TargetKind::Regular || !SameFile(target.Status, *behind)))
    throw InOutError(FileNotFound);
  target.Directory = DirectoryOf(target.Path);
  target.Base = BaseOf(target.Path);
  CheckLinksOnTheWay(target.Directory);
  if (Calls().StatusAt(AT_FDCWD, target.Directory.c_str(), &target.DirectoryStatus, 0) == -1)
    ThrowLastError();
  if (target.Kind == TargetKind::New &&
      (target.Base.empty() || target.Base == "." || target.Base == ".."))
    throw InOutError(InvalidFilename);
  if (target.Kind == TargetKind::Regular)
    target.Mode = ModeFor(target);
  return target;
}

} // namespace korvane
