// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/display_named.h"
#include "app/program_answers.h"
#include "app/standard_descriptors.h"
#include "app/window_program.h"
#include "cli/generate_command_line.h"
#include "cli/process_signals.h"
#include "cli/stats_command_line.h"
#include "files/output_file.h"
#include "files/rollback_journal.h"
#include "runtime/user_messages.h"

namespace {

// Gives the files that cut-off runs had begun to write over their old
// programs back, and says so.
void RollBackAndTell() {
  for (const std::string &path : korvane::RollBackCutOffRuns())
    std::fputs(korvane::CutOffRunUndoneLine(path).c_str(), stderr);
}

} // namespace

// The commands that write or read a program find it as a whole one first;
// the window's program rolls back for itself, and says so in its window.
int main(int argc, char *argv[]) {
  korvane::KeepStandardDescriptorsTaken();
  korvane::IgnoreWriteSignals();
  std::atexit(korvane::AbandonUnfinishedFiles);
  if (argc > 1 && std::strcmp(argv[1], "generate") == 0) {
    RollBackAndTell();
    return korvane::RunGenerateCommand(argc, argv);
  }
  if (argc > 1 && std::strcmp(argv[1], "stats") == 0) {
    RollBackAndTell();
    return korvane::RunStatsCommand(argc, argv);
  }
  if (const std::optional<int> status = korvane::AnswerCommandLine(argc, argv))
    return *status;
  if (!korvane::DisplayNamed()) {
    std::fprintf(stderr, "Korvane needs a display for its window; %s\n", korvane::WithoutADisplay);
    return 1;
  }
  return korvane::StartWindowProgram(argv);
}
