// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>

#include "command/generate_command.h"

namespace korvane {

// What `korvane generate` was asked for: the five texts and the ticked
// planes exactly as the window would hold them, the seed (none: the clock's),
// the output file and whether to say nothing on success.
struct GenerateRequest {
  GenerationParameters Parameters;
  std::optional<std::uint32_t> Seed;
  std::string Output;
  bool Quiet = false;
};

// What the options come to: a request, or a text to print and the exit code
// (the help and version answers with 0, a usage mistake with 2).
struct ParsedOptions {
  std::optional<GenerateRequest> Request;
  std::string Answer;
  int ExitCode = 0;
};

// Reads the options that follow "generate" (the arguments' first entry is
// the program's name). The default Z factor is "0" and "5" joined by the
// decimal separator in force.
ParsedOptions ParseGenerateOptions(const QStringList &arguments);

} // namespace korvane
