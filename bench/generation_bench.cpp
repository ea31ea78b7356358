// SPDX-License-Identifier: GPL-3.0-or-later
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "bench/ratio_reporter.h"
#include "command/generate_command.h"
#include "generation/program_file.h"
#include "numbers/parse_number.h"
#include "runtime/decimal_separator.h"
#include "tests/fixed_surroundings.h"
#include "tests/number_reference.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "window/pass_colors.h"
#include "window/plane_views.h"
#include "window/progress_dialog.h"

namespace korvane::bench {
namespace {

using testing::FixedSeed;

// One X-Y pass of 3000 revolutions in steps of up to 2 degrees: about a
// million points.
GenerationParameters MillionPoints() {
  return {"30", "2", "2", "3000", "0,5", {true, false, false}};
}

GenerationParameters TenThousandPoints() {
  return {"30", "2", "2", "28", "0,5", {true, false, false}};
}

// The same run written the plain way: every number through the exact
// snprintf-based reference, every line through a default std::ofstream,
// neither synced nor in 128-byte writes (so it does less than Korvane does).
class OfstreamFile : public PathSink {
public:
  explicit OfstreamFile(const ToolpathNumbers &numbers)
      : Out("quelm.tap", std::ios::binary) {
    for (const ParameterField &field : ParameterFields)
      Out << field.HeaderCaption << reference::General(numbers.*field.Value, ',') << ")\r\n";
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
    const ToolpathNumbers numbers = ParseNumbers(parameters);
    PortableRandom random(FixedSeed);
    PathSink *sinks[] = {&counter};
    RunPasses(numbers, CheckStepBounds(numbers, parameters.PlaneEnabled), parameters.PlaneEnabled,
              sinks, random);
    return counter.Points;
  }();
  return count;
}

void PathOnly(benchmark::State &state) {
  const GenerationParameters parameters = MillionPoints();
  const ToolpathNumbers numbers = ParseNumbers(parameters);
  for (auto _ : state) {
    PortableRandom random(FixedSeed);
    RunPasses(numbers, CheckStepBounds(numbers, parameters.PlaneEnabled), parameters.PlaneEnabled,
              {}, random);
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
  PlaneViews views(PassColors);
  for (auto _ : state)
    Generate(MillionPoints(), &views, messages, {FixedSeed});
  SetPoints(state, MillionPointCount());
}

// Paints the four pictures into a window-sized surface as often as the
// progress dialog repaints the window while a long run goes on.
class LiveRepaint : public RunObserver {
public:
  explicit LiveRepaint(const PlaneViews &views) : Views(views) { SinceRepaint.start(); }
  bool KeepRunning(double) override {
    if (SinceRepaint.elapsed() >= RunProgressDialog::RepaintMilliseconds) {
      QPainter painter(&Window);
      for (const PlaneView view : AllPlaneViews)
        if (const QImage *picture = Views.Picture(view))
          painter.drawImage(0, 0, *picture);
      SinceRepaint.restart();
    }
    return true;
  }

private:
  const PlaneViews &Views;
  QImage Window{751, 479, QImage::Format_RGB32};
  QElapsedTimer SinceRepaint;
};

void GenerateFileAndLiveViews(benchmark::State &state) {
  testing::ScratchDirectory scratch;
  testing::RecordingMessages messages;
  PlaneViews views(PassColors);
  LiveRepaint repaint(views);
  for (auto _ : state)
    Generate(MillionPoints(), &views, messages, {FixedSeed, SpaceForFile, &repaint});
  SetPoints(state, MillionPointCount());
}

void UnsyncedOfstreamWriter(benchmark::State &state) {
  testing::ScratchDirectory scratch;
  const GenerationParameters parameters = MillionPoints();
  const ToolpathNumbers numbers = ParseNumbers(parameters);
  for (auto _ : state) {
    PortableRandom random(FixedSeed);
    OfstreamFile file(numbers);
    PathSink *sinks[] = {&file};
    RunPasses(numbers, CheckStepBounds(numbers, parameters.PlaneEnabled), parameters.PlaneEnabled,
              sinks, random);
    file.Finish();
  }
  SetPoints(state, MillionPointCount());
}

// Five single runs each, interleaved at random with the other benchmarks'
// runs so that a slow spell of the machine does not fall on one of them;
// reported and compared by their median.
void RepeatedRuns(benchmark::internal::Benchmark *benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
}

BENCHMARK(PathOnly)->Apply(RepeatedRuns);
BENCHMARK(GenerateFile)->Apply(RepeatedRuns);
BENCHMARK(GenerateFileWithProgress)->Apply(RepeatedRuns);
BENCHMARK(GenerateFileAndViews)->Apply(RepeatedRuns);
BENCHMARK(GenerateFileAndLiveViews)->Apply(RepeatedRuns);
BENCHMARK(UnsyncedOfstreamWriter)->Apply(RepeatedRuns);

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Peak memory of this benchmark process (Qt's GUI loaded, as in the
// window) after a ten-thousand-point run and after a million-point run, both
// with the views. Korvane's command line alone is process_bench's.
void ReportMemory() {
  testing::ScratchDirectory scratch;
  testing::RecordingMessages messages;
  PlaneViews views(PassColors);
  Generate(TenThousandPoints(), &views, messages, {FixedSeed});
  const long small = PeakResidentKilobytes();
  Generate(MillionPoints(), &views, messages, {FixedSeed});
  const long large = PeakResidentKilobytes();
  std::printf(
      "Peak resident memory of this process (Qt GUI loaded): %ld KiB after 10k points, %ld KiB after %.0f points (+%ld KiB)\n\n",
      small, large, MillionPointCount(), large - small);
}

// What the views add against what the file adds to the path, when their
// benchmarks ran. (The whole run against the durable floors is
// process_bench's, measured interleaved.)
void ReportViews(const RatioReporter &times) {
  const double path = times.Time("PathOnly");
  const double file = times.Time("GenerateFile");
  const double withViews = times.Time("GenerateFileAndViews");
  if (path > 0 && file > 0 && withViews > 0)
    std::printf("  views cost %.2f times what the file costs (time beyond the path itself)\n",
                (withViews - file) / (file - path));
}

} // namespace
} // namespace korvane::bench

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  korvane::SetDecimalSeparator(',');
  korvane::bench::ReportMemory();
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char *> arguments(argv, argv + argc);
  arguments.insert(arguments.begin() + 1, interleaving);
  int count = static_cast<int>(arguments.size());
  return korvane::bench::RunWithRatios(count, arguments.data(),
                                       {{"GenerateFile", "UnsyncedOfstreamWriter"},
                                        {"GenerateFileWithProgress", "GenerateFile"},
                                        {"GenerateFileAndViews", "UnsyncedOfstreamWriter"},
                                        {"GenerateFileAndLiveViews", "GenerateFileAndViews"}},
                                       korvane::bench::ReportViews);
}
