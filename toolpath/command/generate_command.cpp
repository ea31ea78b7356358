// SPDX-License-Identifier: GPL-3.0-or-later
#include "command/generate_command.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>
#include <vector>

#include "numbers/parse_number.h"

namespace korvane {
namespace {

bool SomeTextEmpty(const GenerationParameters &parameters) {
  return std::any_of(std::begin(ParameterFields), std::end(ParameterFields),
                     [&](const ParameterField &field) { return (parameters.*field.Text).empty(); });
}

} // namespace

ToolpathNumbers ParseNumbers(const GenerationParameters &parameters) {
  ToolpathNumbers numbers{};
  for (const ParameterField &field : ParameterFields)
    numbers.*field.Value = ParseNumber(parameters.*field.Text);
  return numbers;
}

namespace {

void GenerateUnguarded(const GenerationParameters &parameters, ViewSink *views,
                       UserMessages &messages, const RunEnvironment &environment) {
  if (SomeTextEmpty(parameters) || !AnyPlaneEnabled(parameters.PlaneEnabled)) {
    messages.ShowInformation(MissingDataText);
    return;
  }
  if (views != nullptr)
    views->Clear();
  const ToolpathNumbers numbers = ParseNumbers(parameters);
  if (views != nullptr)
    views->Prepare(numbers.Radius, numbers.MaxDeviation, numbers.ZFactor);
  const StepBounds bounds = CheckStepBounds(numbers, parameters.PlaneEnabled);
  CheckRoomForFile(numbers, bounds, parameters.PlaneEnabled,
                   environment.FreeSpace(environment.FileName.c_str()));
  PortableRandom random(environment.Clock());
  std::optional<RunProgress> progress;
  if (environment.Observer != nullptr)
    progress.emplace(numbers, parameters.PlaneEnabled, *environment.Observer);
  ProgramFile file;
  std::vector<PathSink *> sinks{&file};
  if (views != nullptr)
    sinks.push_back(views);
  if (progress)
    sinks.push_back(&*progress);
  try {
    file.Open(numbers, environment.FileName.c_str(), progress ? &*progress : nullptr);
    RunPasses(numbers, bounds, parameters.PlaneEnabled, sinks, random);
    file.Finish();
  } catch (...) {
    file.Abandon();
    throw;
  }
}

} // namespace

void Generate(const GenerationParameters &parameters, ViewSink *views, UserMessages &messages,
              const RunEnvironment &environment) {
  try {
    GenerateUnguarded(parameters, views, messages, environment);
  } catch (const std::bad_alloc &) {
    throw UserError(ErrorKind::OutOfMemory, OutOfMemoryText);
  }
}

} // namespace korvane
