// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolpath/generate_command.h"

#include <optional>
#include <vector>

#include "toolpath/parse_number.h"

namespace korvane {
namespace {

bool SomeTextEmpty(const GenerationParameters &parameters) {
  return parameters.RadiusText.empty() || parameters.MaxDeviationText.empty() ||
         parameters.MaxAngleStepText.empty() || parameters.RevolutionsText.empty() ||
         parameters.ZFactorText.empty();
}

bool NoPlaneEnabled(const GenerationParameters &parameters) {
  const PlaneFlags &enabled = parameters.PlaneEnabled;
  return !enabled[PlaneXY] && !enabled[PlaneYZ] && !enabled[PlaneXZ];
}

ToolpathNumbers ParseNumbers(const GenerationParameters &parameters) {
  ToolpathNumbers numbers{};
  numbers.Radius = ParseNumber(parameters.RadiusText);
  numbers.MaxDeviation = ParseNumber(parameters.MaxDeviationText);
  numbers.MaxAngleStep = ParseNumber(parameters.MaxAngleStepText);
  numbers.Revolutions = ParseNumber(parameters.RevolutionsText);
  numbers.ZFactor = ParseNumber(parameters.ZFactorText);
  return numbers;
}

} // namespace

void Generate(const GenerationParameters &parameters, ViewSink *views, UserMessages &messages,
              const RunEnvironment &environment) {
  if (SomeTextEmpty(parameters) || NoPlaneEnabled(parameters)) {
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
  file.Open(numbers, environment.FileName.c_str(), progress ? &*progress : nullptr);
  std::vector<PathSink *> sinks{&file};
  if (views != nullptr)
    sinks.push_back(views);
  if (progress)
    sinks.push_back(&*progress);
  Run(numbers, bounds, parameters.PlaneEnabled, sinks, random);
  file.Finish();
}

} // namespace korvane
