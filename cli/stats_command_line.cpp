// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stats_command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/figures_text.h"
#include "cli/json_text.h"
#include "cli/program_input.h"
#include "cli/standard_text.h"
#include "generation/program_reading.h"
#include "runtime/decimal_separator.h"

namespace korvane {
namespace {

constexpr const char *StatsHelp =
    "Usage: korvane stats [--json] FILE\n"
    "Tells what a program Korvane wrote will do, from its moves as written: the\n"
    "length of its feed and rapid moves, the time of the feed moves at their feed\n"
    "(without acceleration), the reach of every axis, the shortest and longest\n"
    "step (the feed moves after a pass's lead-in), the median turn between steps\n"
    "and the share of turns above 90 degrees, and the feed moves a second. The\n"
    "file's numbers are read with its own decimal separator; the figures are told\n"
    "with the one of the locale.\n"
    "\n"
    "Options:\n"
    "  --json      Tell it as one JSON object, with the \"statistics\" of\n"
    "              korvane generate --json.\n"
    "  -h, --help  Show these options and exit.\n";

// What the arguments asked for: the file, JSON or not, or a mistake.
struct StatsRequest {
  std::string File;
  bool Json = false;
  bool Help = false;
  std::string Mistake;
};

StatsRequest ReadArguments(int argc, char *argv[]) {
  StatsRequest request;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-')
      files.push_back(argument);
    else if (argument == "--")
      optionsEnded = true;
    else if (argument == "--json")
      request.Json = true;
    else if (argument == "-h" || argument == "--help")
      request.Help = true;
    else if (request.Mistake.empty())
      request.Mistake = "unknown option '" + argument + "'";
  }
  if (request.Mistake.empty() && files.size() > 1)
    request.Mistake = "unexpected argument '" + files[1] + "'";
  if (request.Mistake.empty() && files.empty() && !request.Help)
    request.Mistake = "no program file named";
  if (!files.empty())
    request.File = files[0];
  return request;
}

// Reads the file's lines into the reading; throws at what it cannot read.
ProgramFigures ReadFigures(std::FILE *file) {
  ProgramReading reading;
  std::string line;
  std::vector<char> block(1 << 20);
  for (;;) {
    const std::size_t read = std::fread(block.data(), 1, block.size(), file);
    std::size_t start = 0;
    for (std::size_t at = 0; at < read; ++at) {
      if (block[at] != '\n')
        continue;
      line.append(block.data() + start, at - start);
      reading.Line(line);
      line.clear();
      start = at + 1;
    }
    line.append(block.data() + start, read - start);
    if (read < block.size())
      break;
  }
  if (std::ferror(file))
    throw std::system_error(errno != 0 ? errno : EIO, std::generic_category());
  if (!line.empty())
    reading.Line(line);
  return reading.Finish();
}

int Refuse(const StatsRequest &request, const std::string &text) {
  WriteStandardText(StandardStream::Error, "korvane: " + request.File + ": " + text + "\n");
  if (request.Json)
    WriteStandardText(StandardStream::Output, JsonError(request.File + ": " + text));
  return 1;
}

bool Print(const std::string &text) {
  errno = 0;
  if (WriteStandardText(StandardStream::Output, text))
    return true;
  WriteStandardText(StandardStream::Error, std::string("korvane: standard output: ") +
                                               std::strerror(errno != 0 ? errno : EIO) + "\n");
  return false;
}

} // namespace

int RunStatsCommand(int argc, char *argv[]) {
  ReadDecimalSeparator();
  const StatsRequest request = ReadArguments(argc, argv);
  if (!request.Mistake.empty()) {
    WriteStandardText(StandardStream::Error,
                      "korvane: " + request.Mistake + "\nTry 'korvane stats --help'.\n");
    return 2;
  }
  if (request.Help)
    return Print(StatsHelp) ? 0 : 1;
  std::FILE *file = OpenProgramInput(request.File);
  if (file == nullptr)
    return Refuse(request, std::strerror(errno));
  std::optional<ProgramFigures> figures;
  try {
    figures = ReadFigures(file);
  } catch (const UnreadableProgram &failure) {
    std::fclose(file);
    return Refuse(request, std::string(failure.what()) +
                               " (no program Korvane wrote, or one changed since)");
  } catch (const std::system_error &failure) {
    std::fclose(file);
    return Refuse(request, std::strerror(failure.code().value()));
  }
  std::fclose(file);
  if (request.Json)
    return Print("{\"file\": " + JsonString(request.File) +
                 ", \"statistics\": " + JsonFigures(*figures) + "}\n")
               ? 0
               : 1;
  return Print(request.File + ":\n" + FigureLines(*figures, DecimalSeparator())) ? 0 : 1;
}

} // namespace korvane
