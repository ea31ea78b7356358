// SPDX-License-Identifier: GPL-3.0-or-later
// `korvane` as whole processes against baselines that are whole processes
// too, measured in pairs: each iteration runs Korvane and then its baseline,
// and the ratio of the two is taken per pair, so that a slow spell of the
// machine falls on both. Reported per case: the median ratio of wall time
// and its spread (quartiles, lowest and highest), the median ratio of CPU
// time (every thread of each process, from wait4), and Korvane's own peak
// resident memory.
//
// Cases: start-up (`korvane --version`, and an empty run to standard output)
// against a plain C++ program linked to the C++ library alone; and runs of 1,
// 100, 1000 and 3000 revolutions (the X-Y pass) against the durable floor, a
// program that writes the same bytes, already formatted, in 128-byte writes
// into an unnamed file, syncs it, renames it over the old one and syncs the
// directory.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/scratch_directory.h"

namespace korvane::bench {
namespace {

constexpr int Pairs = 17;

// What one process cost.
struct ProcessCost {
  double Seconds = 0;
  double CpuSeconds = 0;
  long PeakKiB = 0;
  bool Succeeded = false;
};

double SecondsOf(const timeval &time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs the program in the current directory with standard output and error
// going nowhere, under a point locale, and waits for it.
ProcessCost RunProcess(const std::vector<std::string> &arguments) {
  std::vector<char *> argv;
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  char locale[] = "LC_ALL=C.UTF-8";
  char *environment[] = {locale, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ProcessCost cost;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return cost;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  cost.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.CpuSeconds = SecondsOf(usage.ru_utime) + SecondsOf(usage.ru_stime);
  cost.PeakKiB = usage.ru_maxrss;
  cost.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return cost;
}

double Quantile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const double place = share * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(place);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (place - static_cast<double>(below));
}

// A case's pairs, summed up.
struct Summary {
  double Median = 0;
  double Low = 0;
  double High = 0;
  double FirstQuartile = 0;
  double ThirdQuartile = 0;
  double CpuMedian = 0;
  long PeakKiB = 0;
};

std::map<std::string, Summary> &Summaries() {
  static std::map<std::string, Summary> summaries;
  return summaries;
}

// Runs `measured` then `baseline` once per iteration and reports the
// ratios.
void RunPairs(benchmark::State &state, const std::string &name,
              const std::vector<std::string> &measured, const std::vector<std::string> &baseline) {
  std::vector<double> ratios;
  std::vector<double> cpuRatios;
  long peak = 0;
  for (auto _ : state) {
    const ProcessCost korvane = RunProcess(measured);
    const ProcessCost floor = RunProcess(baseline);
    if (!korvane.Succeeded || !floor.Succeeded) {
      state.SkipWithError("a process failed");
      return;
    }
    state.SetIterationTime(korvane.Seconds);
    ratios.push_back(korvane.Seconds / floor.Seconds);
    cpuRatios.push_back(korvane.CpuSeconds / std::max(floor.CpuSeconds, 1e-6));
    peak = std::max(peak, korvane.PeakKiB);
  }
  const Summary summary{Quantile(ratios, 0.5),
                        Quantile(ratios, 0),
                        Quantile(ratios, 1),
                        Quantile(ratios, 0.25),
                        Quantile(ratios, 0.75),
                        Quantile(cpuRatios, 0.5),
                        peak};
  state.counters["ratio"] = summary.Median;
  state.counters["ratio_q1"] = summary.FirstQuartile;
  state.counters["ratio_q3"] = summary.ThirdQuartile;
  state.counters["cpu_ratio"] = summary.CpuMedian;
  state.counters["peak_KiB"] = static_cast<double>(summary.PeakKiB);
  Summaries()[name] = summary;
}

void Startup(benchmark::State &state) {
  RunPairs(state, "korvane --version / plain", {KORVANE_PROGRAM, "--version"}, {PLAIN_PROGRAM});
}

void EmptyRunToStandardOutput(benchmark::State &state) {
  RunPairs(state, "empty run to standard output / plain",
           {KORVANE_PROGRAM, "generate", "--revolutions", "0", "--output", "-", "--quiet"},
           {PLAIN_PROGRAM});
}

// The run of this many revolutions, as the command line makes it, against
// the floor writing its bytes.
void Run(benchmark::State &state) {
  const testing::ScratchDirectory scratch;
  const std::string revolutions = std::to_string(state.range(0));
  const std::vector<std::string> korvane = {
      KORVANE_PROGRAM, "generate",  "--seed",     "4242", "--planes", "xy",
      "--revolutions", revolutions, "--z-factor", "0.5",  "--quiet"};
  std::vector<std::string> formatted = korvane;
  formatted.insert(formatted.end(), {"--output", "bytes.tap"});
  if (!RunProcess(formatted).Succeeded) {
    state.SkipWithError("korvane generate failed");
    return;
  }
  RunPairs(state, revolutions + " revolutions / durable floor", korvane,
           {FLOOR_PROGRAM, "bytes.tap", "."});
}

void Paired(benchmark::internal::Benchmark *benchmark) {
  benchmark->Iterations(Pairs)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Startup)->Apply(Paired);
BENCHMARK(EmptyRunToStandardOutput)->Apply(Paired);
BENCHMARK(Run)->Arg(1)->Arg(100)->Arg(1000)->Arg(3000)->Apply(Paired);

std::string LoadAverage() {
  std::ifstream load("/proc/loadavg");
  std::string one, five, fifteen;
  load >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

void PrintSummaries(const std::string &loadBefore) {
  std::printf("\nkorvane / baseline, %d pairs each (load average before: %s, after: %s)\n", Pairs,
              loadBefore.c_str(), LoadAverage().c_str());
  std::printf("  %-36s %7s  %-15s  %-13s %9s %10s\n", "case", "median", "quartiles",
              "lowest-highest", "CPU", "peak KiB");
  for (const auto &[name, summary] : Summaries())
    std::printf("  %-36s %7.2f  %6.2f - %-6.2f  %5.2f - %-5.2f %9.2f %10ld\n", name.c_str(),
                summary.Median, summary.FirstQuartile, summary.ThirdQuartile, summary.Low,
                summary.High, summary.CpuMedian, summary.PeakKiB);
}

} // namespace
} // namespace korvane::bench

int main(int argc, char **argv) {
  const std::string loadBefore = korvane::bench::LoadAverage();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  korvane::bench::PrintSummaries(loadBefore);
  benchmark::Shutdown();
  return 0;
}
