// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/generate_command_line.h"

#include <QCoreApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

#include "cli/generate_options.h"
#include "cli/path_tally.h"
#include "cli/terminal_progress.h"
#include "runtime/decimal_separator.h"
#include "runtime/user_messages.h"

namespace korvane {
namespace {

// The seed of the run: the one asked for, or the clock's, kept to be told.
std::optional<std::uint32_t> ChosenSeed;
std::uint32_t UsedSeed = 0;

std::uint32_t SeedOfTheRun() {
  UsedSeed = ChosenSeed ? *ChosenSeed : MillisecondsSinceMidnightUtc();
  return UsedSeed;
}

// Only the missing-data message comes this way; it ends the command as a
// refusal.
class StandardErrorMessages : public UserMessages {
public:
  void ShowInformation(const std::string &text) override { Shown = text; }
  void ShowError(const std::string &text) override { Shown = text; }
  std::optional<std::string> Shown;
};

void Say(const std::string &text) { std::fputs(("korvane: " + text + "\n").c_str(), stderr); }

std::string Summary(const GenerateRequest &request, const PathTally &tally) {
  std::string passes;
  for (const Plane plane : Planes) {
    if (!request.Parameters.PlaneEnabled[plane])
      continue;
    passes += (passes.empty() ? "" : ", ") + std::string(PlaneLabel(plane)) + " " +
              std::to_string(tally.Points[plane]) + " points";
  }
  return "wrote " + request.Output + " (" + passes + "; seed " + std::to_string(UsedSeed) + ")";
}

int Run(const GenerateRequest &request) {
  ChosenSeed = request.Seed;
  PathTally tally;
  StandardErrorMessages messages;
  std::optional<std::string> error;
  int signal = 0;
  {
    TerminalProgress progress(!request.Quiet && ::isatty(STDERR_FILENO), STDERR_FILENO);
    RunEnvironment environment;
    environment.Clock = SeedOfTheRun;
    environment.Observer = &progress;
    environment.FileName = request.Output;
    try {
      Generate(request.Parameters, &tally, messages, environment);
    } catch (const RunCancelled &) {
      signal = progress.StoppedBy();
    } catch (const UserError &failure) {
      error = ErrorBoxText(failure.what());
    }
  }
  if (signal != 0)
    return 128 + signal;
  if (messages.Shown || error) {
    Say(messages.Shown ? *messages.Shown : *error);
    return 1;
  }
  if (!request.Quiet)
    Say(Summary(request, tally));
  return 0;
}

} // namespace

int RunGenerateCommand(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  ReadDecimalSeparator();
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeAt(1);
  const ParsedOptions options = ParseGenerateOptions(arguments);
  if (!options.Request) {
    std::fputs(options.Answer.c_str(), options.ExitCode == 0 ? stdout : stderr);
    return options.ExitCode;
  }
  return Run(*options.Request);
}

} // namespace korvane
