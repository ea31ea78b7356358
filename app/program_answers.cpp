// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_answers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace korvane {
namespace {

constexpr const char *HelpText =
    "Usage: korvane [options]\n"
    "       korvane generate [options]\n"
    "Opens the window that writes quelm.tap, a G-code program, into the current directory;\n"
    "with generate, writes one program without a window (see korvane generate --help).\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show these options and exit.\n"
    "  -v, --version  Show the version and exit.\n";

constexpr const char *VersionText = "korvane " KORVANE_VERSION "\n";

bool Is(const char *argument, const char *shortName, const char *longName) {
  return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

int Answer(const char *text) {
  errno = 0;
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0)
    return 0;
  std::fprintf(stderr, "korvane: standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
  return 1;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char *argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (Is(argv[i], "-h", "--help"))
      return Answer(HelpText);
    if (Is(argv[i], "-v", "--version"))
      return Answer(VersionText);
  }
  if (argc > 1 && argv[1][0] != '-') {
    std::fprintf(stderr, "korvane: unknown command '%s'\nTry 'korvane --help'.\n", argv[1]);
    return 2;
  }
  return std::nullopt;
}

} // namespace korvane
