// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/generate_command.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>
#include <vector>

#include "numbers/parse_number.h"
#include "path/value_error.h"

namespace korvane {
namespace {

bool SomeTextEmpty(const GenerationParameters &parameters) {
  return std::any_of(std::begin(ParameterFields), std::end(ParameterFields),
                     [&](const ParameterField &field) { return (parameters.*field.Text).empty(); });
}

// Counts the points of each pass.
class PassTally : public PathSink {
public:
  void BeginPass(Plane, bool) override {}
  void AddPoint(const PathPoint &point) override { ++Points[point.Plane]; }
  void EndPass(Plane, bool) override {}

  std::array<std::size_t, PlaneCount> Points{};
};

} // namespace

ToolpathNumbers ParseNumbers(const GenerationParameters &parameters) {
  ToolpathNumbers numbers{};
  for (const ParameterField &field : ParameterFields) {
    try {
      numbers.*field.Value = ParseNumber(parameters.*field.Text);
    } catch (const UserError &failure) {
      throw ValueError(field, failure);
    }
  }
  return numbers;
}

namespace {

std::optional<RunOutcome> GenerateUnguarded(const GenerationParameters &parameters, ViewSink *views,
                                            UserMessages &messages,
                                            const RunSurroundings &surroundings) {
  if (SomeTextEmpty(parameters) || !AnyPlaneEnabled(parameters.PlaneEnabled)) {
    messages.ShowInformation(MissingDataText);
    return std::nullopt;
  }
  if (views != nullptr)
    views->Clear();
  const ToolpathNumbers numbers = ParseNumbers(parameters);
  if (views != nullptr)
    views->Prepare(numbers.Radius, numbers.MaxDeviation, numbers.ZFactor);
  const StepBounds bounds = CheckStepBounds(numbers, parameters.PlaneEnabled);
  CheckRoomForFile(numbers, bounds, parameters.PlaneEnabled,
                   surroundings.FreeSpace(surroundings.FileName.c_str()));
  RunOutcome outcome;
  outcome.Seed = surroundings.Seed.value_or(MillisecondsSinceMidnightUtc(surroundings.Clock));
  outcome.FileName = surroundings.FileName;
  PortableRandom random(outcome.Seed);
  std::optional<RunProgress> progress;
  if (surroundings.Observer != nullptr)
    progress.emplace(numbers, parameters.PlaneEnabled, *surroundings.Observer);
  ProgramFile file;
  PassTally tally;
  std::vector<PathSink *> sinks{&file, &tally};
  if (views != nullptr)
    sinks.push_back(views);
  if (progress)
    sinks.push_back(&*progress);
  try {
    file.Open(numbers, surroundings.FileName.c_str(), progress ? &*progress : nullptr,
              {surroundings.Dialect, surroundings.Feed});
    RunPasses(numbers, bounds, parameters.PlaneEnabled, sinks, random, surroundings.Rotation);
    file.Finish();
  } catch (...) {
    file.Abandon();
    throw;
  }
  outcome.Points = tally.Points;
  outcome.Bytes = file.Length();
  outcome.Figures = file.Figures();
  return outcome;
}

} // namespace

std::optional<RunOutcome> Generate(const GenerationParameters &parameters, ViewSink *views,
                                   UserMessages &messages, const RunSurroundings &surroundings) {
  try {
    return GenerateUnguarded(parameters, views, messages, surroundings);
  } catch (const std::bad_alloc &) {
    throw UserError(ErrorKind::OutOfMemory, OutOfMemoryText);
  }
}

} // namespace korvane
