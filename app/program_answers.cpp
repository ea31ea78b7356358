// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_answers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "app/window_options.h"
#include "cli/generate_options.h"
#include "cli/standard_text.h"

namespace korvane {
namespace {

constexpr const char *HelpText =
    "Usage: korvane [options]\n"
    "       korvane generate [options]\n"
    "       korvane stats [--json] FILE\n"
    "Opens the window that writes quelm.tap, a G-code program, into the current directory;\n"
    "with generate, writes one program without a window (see korvane generate --help);\n"
    "with stats, tells what a program Korvane wrote will do (see korvane stats --help).\n"
    "\n"
    "Options:\n"
    "  --decimal-point  Read and write every number with a decimal point, whatever\n"
    "                   the locale; the Z factor starts as 0.5.\n"
    "  -h, --help       Show these options and exit.\n"
    "  -v, --version    Show the version and exit.\n";


// Qt's own options, which the window program takes (with one dash or two):
// those followed by a value and those that stand alone. Either kind may also
// be written "-name=value".
constexpr std::string_view QtOptionsWithValue[] = {
    "style",         "stylesheet", "platform",        "platformpluginpath",
    "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",
    "qwindowtitle",  "session",    "display",         "geometry",
    "qmljsdebugger", "dialogs",    "fontengine"};
constexpr std::string_view QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb"};

bool Listed(std::string_view name, const std::string_view *begin, const std::string_view *end) {
  return std::find(begin, end, name) != end;
}

// How many arguments Qt's option at argv[i] takes, itself included; 0 when
// it is none of Qt's options.
int QtOptionLength(int i, int argc, char *argv[]) {
  std::string_view name = argv[i];
  name.remove_prefix(name.starts_with("--") ? 2 : 1);
  const std::size_t equals = name.find('=');
  const bool valueGiven = equals != std::string_view::npos;
  name = name.substr(0, equals);
  if (Listed(name, std::begin(QtOptionsWithValue), std::end(QtOptionsWithValue)))
    return valueGiven || i + 1 == argc ? 1 : 2;
  return Listed(name, std::begin(QtFlags), std::end(QtFlags)) ? 1 : 0;
}

bool Is(const char *argument, const char *shortName, const char *longName) {
  return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

void Say(const std::string &text) { WriteStandardText(StandardStream::Error, text); }

int Answer(const char *text) {
  errno = 0;
  if (WriteStandardText(StandardStream::Output, text))
    return 0;
  Say("korvane: standard output: " + std::string(std::strerror(errno != 0 ? errno : EIO)) + "\n");
  return 1;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char *argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (Is(argv[i], "-h", "--help"))
      return Answer(HelpText);
    if (Is(argv[i], "-v", "--version"))
      return Answer(VersionAnswer());
  }
  if (argc > 1 && argv[1][0] != '-') {
    Say("korvane: unknown command '" + std::string(argv[1]) + "'\nTry 'korvane --help'.\n");
    return 2;
  }
  for (int i = 1; i < argc;) {
    const bool windowOption = std::strcmp(argv[i], DecimalPointOption) == 0;
    const int length = argv[i][0] == '-' && !windowOption ? QtOptionLength(i, argc, argv) : 1;
    if (length == 0) {
      Say("korvane: unknown option '" + std::string(argv[i]) + "'\nTry 'korvane --help'.\n");
      return 2;
    }
    i += length;
  }
  return std::nullopt;
}

} // namespace korvane
