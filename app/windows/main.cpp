// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

#include "app/program_answers.h"
#include "app/window_program.h"
#include "cli/generate_command_line.h"
#include "cli/standard_text.h"
#include "cli/stats_command_line.h"
#include "files/output_file.h"
#include "files/rollback_journal.h"
#include "runtime/user_messages.h"

namespace {

// Gives the files that cut-off runs had begun to write over their old
// programs back, and says so.
void RollBackAndTell() {
  for (const std::string &path : korvane::RollBackCutOffRuns())
    korvane::WriteStandardText(korvane::StandardStream::Error, korvane::CutOffRunUndoneLine(path));
}

} // namespace

// The console program: `korvane generate`, the answers, and the window
// program started in its place. Arguments come as the UTF-16 the system
// keeps them in and go on as UTF-8. The commands that write or read a
// program find it as a whole one first; the window's program rolls back for
// itself, and says so in its window.
int wmain(int argc, wchar_t *wideArguments[]) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i)
    arguments.push_back(korvane::Utf8(wideArguments[i]));
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::atexit(korvane::AbandonUnfinishedFiles);
  if (argc > 1 && std::strcmp(argv[1], "generate") == 0) {
    RollBackAndTell();
    return korvane::RunGenerateCommand(argc, argv.data());
  }
  if (argc > 1 && std::strcmp(argv[1], "stats") == 0) {
    RollBackAndTell();
    return korvane::RunStatsCommand(argc, argv.data());
  }
  if (const std::optional<int> status = korvane::AnswerCommandLine(argc, argv.data()))
    return *status;
  return korvane::StartWindowProgram(argv.data());
}
