// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_program.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace korvane {
namespace {

// This program's own file.
std::string OwnFile() {
  char own[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
  return length > 0 ? std::string(own, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

// The window program lies at its place relative to this program's
// directory, as installed and as built alike; it is told this program's
// file as its first argument, which names the window and captions its
// dialogs.
int StartWindowProgram(char *argv[]) {
  std::string own = OwnFile();
  const std::string window = own.substr(0, own.rfind('/') + 1) + KORVANE_WINDOW_PROGRAM;
  if (!own.empty())
    argv[0] = own.data();
  execv(window.c_str(), argv);
  std::fprintf(stderr, "korvane: the window cannot start: %s: %s\n", window.c_str(),
               std::strerror(errno));
  return 1;
}

} // namespace korvane
