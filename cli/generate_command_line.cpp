// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/generate_command_line.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/error_hints.h"
#include "cli/figures_text.h"
#include "cli/generate_options.h"
#include "cli/json_text.h"
#include "cli/process_signals.h"
#include "cli/standard_text.h"
#include "cli/terminal_progress.h"
#include "cli/unseen_views.h"
#include "files/in_out_error.h"
#include "path/value_error.h"
#include "runtime/decimal_separator.h"
#include "runtime/user_messages.h"

namespace korvane {
namespace {

// The name the run writes to for standard output.
constexpr const char *StandardOutputFile = "/dev/stdout";

// Standard output, a pipe or terminal as often as a file, has no free space
// to compare the program with.
std::uint64_t NoSpaceToMeasure(const char *) { return UnknownSpace; }

// Only the missing-data message comes this way; it ends the command as a
// refusal.
class MissingDataNote : public UserMessages {
public:
  void ShowInformation(const std::string &text) override { Shown = text; }
  void ShowError(const std::string &text) override { Shown = text; }
  std::string Shown;
};

// How a run ended that was not cancelled: its outcome, or the text of what
// stopped it.
struct Ending {
  std::optional<RunOutcome> Outcome;
  std::string Error;
  // A line on the error's cause or cure, where its text names none.
  std::string Hint;
};

void Say(const std::string &text) {
  WriteStandardText(StandardStream::Error, "korvane: " + text + "\n");
}

// Writes the text and makes sure it arrived; says why when it did not.
bool Print(StandardStream stream, const std::string &text) {
  errno = 0;
  const bool written = WriteStandardText(stream, text);
  if (!written)
    Say(std::string(stream == StandardStream::Output ? "standard output" : "standard error") +
        ": " + std::strerror(errno != 0 ? errno : EIO));
  return written;
}

std::string Summary(const GenerateRequest &request, const RunOutcome &outcome) {
  std::string passes;
  for (const Plane plane : Planes) {
    if (!request.Parameters.PlaneEnabled[plane])
      continue;
    passes += (passes.empty() ? "" : ", ") + std::string(PlaneLabel(plane)) + " " +
              std::to_string(outcome.Points[plane]) + " points";
  }
  return "wrote " + request.Output + " (" + passes + "; seed " + std::to_string(outcome.Seed) +
         "): " + ShortFigures(outcome.Figures, DecimalSeparator());
}

std::string JsonOutcome(const GenerateRequest &request, const RunOutcome &outcome) {
  return "{\"file\": " + JsonString(request.Output) +
         ", \"seed\": " + std::to_string(outcome.Seed) +
         ", \"bytes\": " + std::to_string(outcome.Bytes) +
         ", \"points\": {\"xy\": " + std::to_string(outcome.Points[PlaneXY]) +
         ", \"yz\": " + std::to_string(outcome.Points[PlaneYZ]) +
         ", \"xz\": " + std::to_string(outcome.Points[PlaneXZ]) +
         "}, \"statistics\": " + JsonFigures(outcome.Figures) + "}\n";
}

// The error as the window's box shows it, after what it is about: the file
// for a file error, the option for a value's error.
std::string ErrorText(const UserError &failure, const std::string &output) {
  const std::string text = ErrorBoxText(failure.what());
  if (dynamic_cast<const InOutError *>(&failure) != nullptr)
    return output + ": " + text;
  if (const auto *value = dynamic_cast<const ValueError *>(&failure))
    return "--" + std::string(OptionNameOf(value->FieldIndex())) + ": " + text;
  return text;
}

// The system call that failed, on the file as the user named it where the
// call did not name a file of its own: "fsync quelm.tap: Input/output
// error"; "" for any other error. A hint, where there is one, says more and
// is told in its place.
std::string FailedCallLine(const UserError &failure, const std::string &output) {
  const auto *fileFailure = dynamic_cast<const InOutError *>(&failure);
  if (fileFailure == nullptr)
    return "";
  InOutError named = *fileFailure;
  named.On(output);
  return named.CallLine();
}

// Runs the request; returns nothing when a cancel signal stopped it.
std::optional<Ending> Run(const GenerateRequest &request) {
  TerminalProgress progress(!request.Quiet && ::isatty(STDERR_FILENO), STDERR_FILENO);
  RunSurroundings surroundings;
  surroundings.Seed = request.Seed;
  surroundings.Observer = &progress;
  surroundings.Dialect = request.Form.Dialect;
  surroundings.Feed = request.Form.Feed;
  surroundings.Rotation = request.Rotation;
  if (request.Output == StandardOutputName) {
    surroundings.FileName = StandardOutputFile;
    surroundings.FreeSpace = NoSpaceToMeasure;
  } else
    surroundings.FileName = request.Output;
  UnseenViews views;
  MissingDataNote note;
  Ending ending;
  try {
    ending.Outcome = Generate(request.Parameters, &views, note, surroundings);
    ending.Error = note.Shown;
    if (!ending.Error.empty())
      ending.Hint = MissingDataHint(request);
  } catch (const RunCancelled &) {
    return std::nullopt;
  } catch (const UserError &failure) {
    ending.Error = ErrorText(failure, request.Output);
    ending.Hint = HintFor(failure, request);
    if (ending.Hint.empty())
      ending.Hint = FailedCallLine(failure, request.Output);
  }
  return ending;
}

// Where the JSON goes: standard output, unless the program goes there.
StandardStream JsonStream(bool programToStandardOutput) {
  return programToStandardOutput ? StandardStream::Error : StandardStream::Output;
}

// Tells a refusal or error: as prose on standard error, and as JSON when
// asked for, which replaces the prose when the two would share standard
// error.
int TellFailure(const std::string &prose, const std::string &json, bool programToStandardOutput,
                int exitCode) {
  if (json.empty() || !programToStandardOutput)
    WriteStandardText(StandardStream::Error, prose);
  if (!json.empty())
    Print(JsonStream(programToStandardOutput), json);
  return exitCode;
}

// Whether to tell someone at a terminal that the file they were given has
// decimal commas, which most controllers refuse: only when the program went
// to a file, and the run's outcome is told as prose.
bool HintAtDecimalPoint(const GenerateRequest &request) {
  return !request.Quiet && !request.Json && request.Output != StandardOutputName &&
         !WritesDecimalPoint(request.Form.Dialect) && DecimalSeparator() == ',' &&
         ::isatty(STDERR_FILENO);
}

int Tell(const GenerateRequest &request, const Ending &ending) {
  const bool programToStandardOutput = request.Output == StandardOutputName;
  if (!ending.Outcome)
    return TellFailure("korvane: " + ending.Error + "\n" +
                           (ending.Hint.empty() ? "" : "  " + ending.Hint + "\n"),
                       request.Json ? JsonError(ending.Error) : "", programToStandardOutput, 1);
  if (!request.Quiet && !(request.Json && programToStandardOutput))
    Say(Summary(request, *ending.Outcome));
  if (HintAtDecimalPoint(request))
    Say(request.Output +
        " has decimal commas; most controllers need a decimal point: add --decimal-point "
        "(or a --dialect)");
  if (request.Json &&
      !Print(JsonStream(programToStandardOutput), JsonOutcome(request, *ending.Outcome)))
    return 1;
  return 0;
}

} // namespace

int RunGenerateCommand(int argc, char *argv[]) {
  std::vector<std::string> arguments(argv, argv + argc);
  arguments.erase(arguments.begin() + 1);
  ReadDecimalSeparator();
  const ParsedOptions options = ParseGenerateOptions(arguments);
  if (!options.Request) {
    if (options.ExitCode != 0)
      return TellFailure(options.Answer, options.JsonAnswer, options.ProgramToStandardOutput,
                         options.ExitCode);
    return Print(StandardStream::Output, options.Answer) ? 0 : 1;
  }
  if (options.Request->DecimalPoint)
    KeepDecimalPoint();
  CatchCancelSignals();
  const std::optional<Ending> ending = Run(*options.Request);
  // A run ended by a cancel signal left the old file; one that the signal
  // reached too late to stop tells how it ended, so that dying of the
  // signal always means the old file is there.
  if (!ending) {
    assert(CaughtCancelSignal() != 0 && "only a cancel signal cancels a run of the command line");
    DieOf(CaughtCancelSignal());
  }
  return Tell(*options.Request, *ending);
}

} // namespace korvane
