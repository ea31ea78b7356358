// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/display_named.h"
#include "app/program_answers.h"
#include "app/standard_descriptors.h"
#include "app/window_program.h"
#include "cli/generate_command_line.h"
#include "cli/process_signals.h"
#include "files/output_file.h"

int main(int argc, char *argv[]) {
  korvane::KeepStandardDescriptorsTaken();
  korvane::IgnoreWriteSignals();
  std::atexit(korvane::AbandonUnfinishedFiles);
  if (argc > 1 && std::strcmp(argv[1], "generate") == 0)
    return korvane::RunGenerateCommand(argc, argv);
  if (const std::optional<int> status = korvane::AnswerCommandLine(argc, argv))
    return *status;
  if (!korvane::DisplayNamed()) {
    std::fprintf(stderr, "Korvane needs a display for its window; %s\n", korvane::WithoutADisplay);
    return 1;
  }
  return korvane::StartWindowProgram(argv);
}
