// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/leftovers.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

#include "files/call_check.h"
#include "files/file_lock.h"

namespace korvane {
namespace {

constexpr std::string_view Prefix = ".korvane.";
constexpr std::size_t SuffixBytes = 6;

bool AllOf(std::string_view text, std::string_view characters) {
  return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

// The process that made a replacement of that name; 0 for other names.
pid_t MakerOf(std::string_view name) {
  if (name.substr(0, Prefix.size()) != Prefix)
    return 0;
  name.remove_prefix(Prefix.size());
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot > 9 || !AllOf(name.substr(0, dot), "0123456789") ||
      name.size() - dot - 1 != 2 * SuffixBytes || !AllOf(name.substr(dot + 1), "0123456789abcdef"))
    return 0;
  return static_cast<pid_t>(std::stol(std::string(name.substr(0, dot))));
}

bool MakerEnded(pid_t maker) { return Calls().ProcessAlive(maker) == -1 && errno == ESRCH; }

// Removes the file while holding its lock, so no run can take it meanwhile.
void RemoveIfAbandoned(int directory, const char *name) {
  const int file =
      Calls().OpenAt(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (file == -1)
    return;
  struct stat status {};
  try {
    if (Calls().FileStatus(file, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid() && NobodyHoldsALock(file))
      Calls().UnlinkAt(directory, name, 0);
  } catch (const InOutError &) {
    // A file that cannot even be asked about its locks is not taken for
    // abandoned.
  }
  Calls().Close(file);
}

} // namespace

std::string ReplacementName() {
  unsigned char bytes[SuffixBytes] = {};
  // getrandom gives short only when a signal interrupts it; the rest is
  // asked again. Its failure is told by its own errno.
  for (std::size_t got = 0; got < sizeof bytes;) {
    const ssize_t more =
        Uninterrupted([&] { return Calls().RandomBytes(bytes + got, sizeof bytes - got, 0); });
    if (more <= 0)
      throw CallFailure("getrandom", more == 0 ? EIO : errno);
    got += static_cast<std::size_t>(more);
  }
  std::string name = std::string(Prefix) + std::to_string(::getpid()) + ".";
  for (const unsigned char byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    name += hex;
  }
  return name;
}

void RemoveLeftBehind(int directory) {
  DIR *listing = Calls().OpenListing(directory);
  if (listing == nullptr)
    return;
  while (const dirent *entry = Calls().NextEntry(listing)) {
    const pid_t maker = MakerOf(entry->d_name);
    if (maker > 0 && MakerEnded(maker))
      RemoveIfAbandoned(directory, entry->d_name);
  }
  Calls().CloseListing(listing);
}

} // namespace korvane
