// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_target.h"

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The link's content, taken relative to the link's own directory.
std::string FollowLink(const std::string &link) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof target)
    return link;
  const std::string text(target, static_cast<std::size_t>(length));
  return text.front() == '/' ? text : DirectoryOf(link) + "/" + text;
}

bool DirectoryWritable(const std::string &directory) {
  return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

FileTarget LocateTarget(const char *name) {
  FileTarget target;
  target.Path = name;
  struct stat status {};
  bool unresolved = false;
  for (int links = 0; ::lstat(target.Path.c_str(), &status) == 0; ++links) {
    target.Exists = true;
    if (!S_ISLNK(status.st_mode))
      break;
    const std::string next = FollowLink(target.Path);
    // A loop of links, or one that cannot be read: the open names the fault.
    if (links == MostLinksFollowed || next == target.Path) {
      unresolved = true;
      break;
    }
    target.Path = next;
    target.Exists = false;
  }
  target.Directory = DirectoryOf(target.Path);
  target.Base = BaseOf(target.Path);
  target.Regular = target.Exists && !unresolved && S_ISREG(status.st_mode);
  const bool replaceable =
      !target.Exists || (target.Regular && DirectoryWritable(target.Directory));
  target.Mode = replaceable ? WriteMode::Replace : WriteMode::InPlace;
  return target;
}

} // namespace korvane
