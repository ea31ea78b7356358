// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command/generate_command.h"

namespace korvane {

// What `korvane generate` was asked for: the five texts and the ticked
// planes exactly as the window would hold them, the seed (none: the clock's),
// the output file's name as given ("-": standard output), whether to say
// nothing on success and whether to tell the outcome as JSON, whether every
// number is read and written with a point, the program's dialect and feed,
// and which way round the passes go.
struct GenerateRequest {
  GenerationParameters Parameters;
  std::optional<std::uint32_t> Seed;
  std::string Output;
  bool Quiet = false;
  bool Json = false;
  bool DecimalPoint = false;
  ProgramForm Form;
  korvane::Rotation Rotation = Rotation::CounterClockwise;
};

// The output name that stands for standard output.
inline constexpr const char *StandardOutputName = "-";

// What the options come to: a request, or a text to print and the exit code
// (the help and version answers with 0, a usage mistake with 2). A usage
// mistake under --json also comes as {"error": ...}, which goes where the
// outcome would have gone: to standard error when the program was to go to
// standard output.
struct ParsedOptions {
  std::optional<GenerateRequest> Request;
  std::string Answer;
  int ExitCode = 0;
  std::string JsonAnswer;
  bool ProgramToStandardOutput = false;
};

// The answer to --version, the same for `korvane` and `korvane generate`:
// "korvane <version>" and a line end.
const char *VersionAnswer();

// The option that sets the field at this place of ParameterFields, without
// its dashes ("radius").
const char *OptionNameOf(std::size_t fieldIndex);

// Reads the options that follow "generate" (the arguments' first entry is
// the program's name): "--name value", "--name=value", one-letter options
// alone or together ("-qh"), and "--" before arguments that are no options.
// Every argument is taken as bytes and every text and name keeps them
// unchanged, whatever their encoding. The default Z factor is
// "0" and "5" joined by the decimal separator in force, or by a point under
// --decimal-point; the feed is read with the same separator.
ParsedOptions ParseGenerateOptions(const std::vector<std::string> &arguments);

} // namespace korvane
