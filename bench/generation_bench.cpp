#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>

#include "bench/ratio_reporter.h"
#include "tests/number_reference.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "toolpath/decimal_separator.h"
#include "toolpath/generate_command.h"
#include "toolpath/parse_number.h"
#include "toolpath/program_file.h"
#include "toolpath/text_file.h"
#include "window/plane_views.h"

namespace korvane::bench {
namespace {

std::uint32_t FixedSeed() { return 20261215; }

// One X-Y pass of 3000 revolutions in steps of up to 2 degrees: about a
// million points.
GenerationParameters MillionPoints() {
  return {"30", "2", "2", "3000", "0,5", {true, false, false}};
}

GenerationParameters TenThousandPoints() {
  return {"30", "2", "2", "28", "0,5", {true, false, false}};
}

// The same run written the plain way: every number through the exact
// snprintf-based reference, every line through a default std::ofstream.
class StraightforwardFile : public PathSink {
public:
  explicit StraightforwardFile(const ToolpathNumbers &numbers)
      : Out("quelm.tap", std::ios::binary) {
    for (const HeaderLine &header : HeaderLines)
      Out << header.Caption << reference::General(numbers.*header.Value, ',') << ")\r\n";
    Out << "G90 G0 X0 Y0 Z0\r\n";
  }
  void BeginPass(Plane, bool enabled) override {
    if (enabled)
      Out << "G1 F800\r\n";
  }
  void AddPoint(const PathPoint &point) override {
    Out << 'X' << reference::Fixed(point.X, ',') << " Y" << reference::Fixed(point.Y, ',') << " Z"
        << reference::Fixed(point.Z, ',') << "\r\n";
  }
  void EndPass(Plane, bool enabled) override {
    if (enabled)
      Out << "G0 X0 Y0 Z0\r\n";
  }
  void Finish() { Out << "M30\r\n"; }

private:
  std::ofstream Out;
};

ToolpathNumbers Parsed(const GenerationParameters &parameters) {
  return {ParseNumber(parameters.RadiusText), ParseNumber(parameters.MaxDeviationText),
          ParseNumber(parameters.MaxAngleStepText), ParseNumber(parameters.RevolutionsText),
          ParseNumber(parameters.ZFactorText)};
}

void SetPoints(benchmark::State &state, double pointsPerRun) {
  state.counters["points/s"] = benchmark::Counter(
      pointsPerRun * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The points of the million-point run.
double MillionPointCount() {
  static const double count = [] {
    struct Counter : PathSink {
      void BeginPass(Plane, bool) override {}
      void AddPoint(const PathPoint &) override { ++Points; }
      void EndPass(Plane, bool) override {}
      double Points = 0;
    } counter;
    const GenerationParameters parameters = MillionPoints();
    const ToolpathNumbers numbers = Parsed(parameters);
    PortableRandom random(FixedSeed());
    PathSink *sinks[] = {&counter};
    Run(numbers, CheckStepBounds(numbers, parameters.PlaneEnabled), parameters.PlaneEnabled, sinks,
        random);
    return counter.Points;
  }();
  return count;
}

void PathOnly(benchmark::State &state) {
  const GenerationParameters parameters = MillionPoints();
  const ToolpathNumbers numbers = Parsed(parameters);
  for (auto _ : state) {
    PortableRandom random(FixedSeed());
    Run(numbers, CheckStepBounds(numbers, parameters.PlaneEnabled), parameters.PlaneEnabled, {},
        random);
  }
  SetPoints(state, MillionPointCount());
}

void GenerateFile(benchmark::State &state) {
  testing::ScratchDirectory scratch;
  testing::RecordingMessages messages;
  for (auto _ : state)
    Generate(MillionPoints(), nullptr, messages, {FixedSeed});
  SetPoints(state, MillionPointCount());
}

// An observer that lets every run go on, as the window's does before its
// dialog opens.
class PatientObserver : public RunObserver {
public:
  bool KeepRunning(double) override { return true; }
};

void GenerateFileWithProgress(benchmark::State &state) {
  testing::ScratchDirectory scratch;
  testing::RecordingMessages messages;
  PatientObserver observer;
  for (auto _ : state)
    Generate(MillionPoints(), nullptr, messages, {FixedSeed, SpaceForFile, &observer});
  SetPoints(state, MillionPointCount());
}

void GenerateFileAndViews(benchmark::State &state) {
  testing::ScratchDirectory scratch;
  testing::RecordingMessages messages;
  const std::array<QColor, PlaneCount> colors{QColor(0, 0, 200), QColor(200, 0, 0),
                                              QColor(0, 200, 0)};
  PlaneViews views(colors);
  for (auto _ : state)
    Generate(MillionPoints(), &views, messages, {FixedSeed});
  SetPoints(state, MillionPointCount());
}

void GenerateStraightforward(benchmark::State &state) {
  testing::ScratchDirectory scratch;
  const GenerationParameters parameters = MillionPoints();
  const ToolpathNumbers numbers = Parsed(parameters);
  for (auto _ : state) {
    PortableRandom random(FixedSeed());
    StraightforwardFile file(numbers);
    PathSink *sinks[] = {&file};
    Run(numbers, CheckStepBounds(numbers, parameters.PlaneEnabled), parameters.PlaneEnabled, sinks,
        random);
    file.Finish();
  }
  SetPoints(state, MillionPointCount());
}

// Only the file's text output: a typical point line once per point, through
// the 128-byte buffer. Each full buffer is one write(2).
void WriteOnly(benchmark::State &state) {
  testing::ScratchDirectory scratch;
  const std::string line = "X29,990 Y-0,785 Z0,600\r\n";
  const auto lines = static_cast<long>(MillionPointCount());
  for (auto _ : state) {
    TextFile file("quelm.tap");
    for (long i = 0; i < lines; ++i)
      file.Write(line.data(), line.size());
    file.Close();
  }
  SetPoints(state, MillionPointCount());
}

BENCHMARK(PathOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WriteOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GenerateFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GenerateFileWithProgress)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GenerateFileAndViews)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GenerateStraightforward)->Unit(benchmark::kMillisecond)->Iterations(3);

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Peak memory after a ten-thousand-point run and after a million-point run,
// both with the views.
void ReportMemory() {
  testing::ScratchDirectory scratch;
  testing::RecordingMessages messages;
  const std::array<QColor, PlaneCount> colors{QColor(0, 0, 200), QColor(200, 0, 0),
                                              QColor(0, 200, 0)};
  PlaneViews views(colors);
  Generate(TenThousandPoints(), &views, messages, {FixedSeed});
  const long small = PeakResidentKilobytes();
  Generate(MillionPoints(), &views, messages, {FixedSeed});
  const long large = PeakResidentKilobytes();
  std::printf(
      "Peak resident memory: %ld KiB after 10k points, %ld KiB after %.0f points (+%ld KiB)\n\n",
      small, large, MillionPointCount(), large - small);
}

} // namespace
} // namespace korvane::bench

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  korvane::SetDecimalSeparator(',');
  korvane::bench::ReportMemory();
  return korvane::bench::RunWithRatios(
      argc, argv,
      {{"GenerateFile", "GenerateStraightforward"},
       {"GenerateFileWithProgress", "GenerateFile"},
       {"GenerateFileAndViews", "GenerateStraightforward"}},
      [](const korvane::bench::RatioReporter &times) {
        const double path = times.Time("PathOnly");
        const double file = times.Time("GenerateFile") - path;
        const double views = times.Time("GenerateFileAndViews") - times.Time("GenerateFile");
        std::printf("  views cost %.2f times what the file costs (time beyond the path itself)\n",
                    views / file);
      });
}
