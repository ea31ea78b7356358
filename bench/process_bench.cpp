// SPDX-License-Identifier: GPL-3.0-or-later
// `korvane` as whole processes against baselines that are whole processes
// too, measured interleaved: each iteration runs Korvane and then each of its
// baselines, and the ratio of Korvane to each is taken per iteration, so that
// a slow spell of the machine falls on all of them. Reported per case and
// baseline: the median ratio of wall time and its spread (quartiles, lowest
// and highest), the median ratio of CPU time (every thread of each process,
// from wait4), the median wall times of Korvane and of the baseline, and
// Korvane's own peak resident memory.
//
// Cases: start-up (`korvane --version`, and an empty run to standard output)
// against a plain C++ program linked to the C++ library alone; and runs of 1,
// 100, 1000 and 3000 revolutions (the X-Y pass) against two durable floors,
// the C program durable_floor writing the same bytes, already formatted, into
// a new temporary file, syncing it, renaming it over the old one and syncing
// the directory: in 128-byte writes, as Korvane makes them to a stream, and
// in 1 MiB writes, the disk's limit; and against the same run's computation
// alone, its program sent to the null device. The floors' reading of those bytes into memory is
// left out of their times; their start as a process is not, as Korvane's is
// not.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/scratch_directory.h"

namespace korvane::bench {
namespace {

constexpr int Iterations = 17;

// A program to run and, for a floor, that it tells on standard output how
// long reading its input took, which is then left out of its cost.
struct Program {
  std::vector<std::string> Arguments;
  bool TellsInputTime = false;
};

// A baseline of a case, by the name its ratios are printed under.
struct Baseline {
  std::string Name;
  Program Run;
};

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

// What the program wrote on standard output, read once it has ended (a
// floor's line is far below a pipe's capacity).
std::string ReadAll(int pipe) {
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(pipe, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

// Takes the input reading a floor told of ("<wall ns> <cpu ns>") out of its
// cost; a floor that told nothing failed.
void LeaveOutInputTime(const std::string &told, ProcessCost &cost) {
  long long wall = 0;
  long long cpu = 0;
  if (std::sscanf(told.c_str(), "%lld %lld", &wall, &cpu) != 2) {
    cost.Succeeded = false;
    return;
  }
  cost.Seconds -= static_cast<double>(wall) / 1e9;
  cost.CpuSeconds -= static_cast<double>(cpu) / 1e9;
}

// Runs the program in the current directory with standard error going
// nowhere, and standard output too unless the program tells its input time,
// under a point locale, and waits for it.
ProcessCost RunProcess(const Program &program) {
  std::vector<char *> argv;
  for (const std::string &argument : program.Arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  char locale[] = "LC_ALL=C.UTF-8";
  char *environment[] = {locale, nullptr};
  int output[2] = {-1, -1};
  ProcessCost cost;
  if (program.TellsInputTime && pipe2(output, O_CLOEXEC) != 0)
    return cost;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (program.TellsInputTime)
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  if (program.TellsInputTime)
    close(output[1]);
  if (spawned == 0) {
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    cost.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.CpuSeconds = SecondsOf(usage.ru_utime) + SecondsOf(usage.ru_stime);
    cost.PeakKiB = usage.ru_maxrss;
    cost.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (program.TellsInputTime) {
    if (spawned == 0)
      LeaveOutInputTime(ReadAll(output[0]), cost);
    close(output[0]);
  }
  return cost;
}

double Quantile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const double place = share * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(place);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (place - static_cast<double>(below));
}

// One case's iterations against one baseline, summed up.
struct Summary {
  double Median = 0;
  double Low = 0;
  double High = 0;
  double FirstQuartile = 0;
  double ThirdQuartile = 0;
  double CpuMedian = 0;
  double MeasuredMilliseconds = 0;
  double BaselineMilliseconds = 0;
  long PeakKiB = 0;
};

// The summaries in the order they were made, by "case / baseline".
std::vector<std::pair<std::string, Summary>> &Summaries() {
  static std::vector<std::pair<std::string, Summary>> summaries;
  return summaries;
}

// The costs of a case's iterations, Korvane's and one baseline's.
struct Costs {
  std::vector<ProcessCost> Measured;
  std::vector<ProcessCost> Baseline;
};

Summary Summed(const Costs &costs) {
  std::vector<double> ratios, cpuRatios, measured, baseline;
  long peak = 0;
  for (std::size_t at = 0; at < costs.Measured.size(); ++at) {
    const ProcessCost &korvane = costs.Measured[at];
    const ProcessCost &floor = costs.Baseline[at];
    ratios.push_back(korvane.Seconds / floor.Seconds);
    cpuRatios.push_back(korvane.CpuSeconds / std::max(floor.CpuSeconds, 1e-6));
    measured.push_back(korvane.Seconds * 1e3);
    baseline.push_back(floor.Seconds * 1e3);
    peak = std::max(peak, korvane.PeakKiB);
  }
  return {Quantile(ratios, 0.5),   Quantile(ratios, 0),     Quantile(ratios, 1),
          Quantile(ratios, 0.25),  Quantile(ratios, 0.75),  Quantile(cpuRatios, 0.5),
          Quantile(measured, 0.5), Quantile(baseline, 0.5), peak};
}

// Runs `measured` then each baseline once per iteration and reports the
// ratios against each.
void RunInterleaved(benchmark::State &state, const std::string &name, const Program &measured,
                    const std::vector<Baseline> &baselines) {
  std::vector<Costs> costs(baselines.size());
  for (auto _ : state) {
    const ProcessCost korvane = RunProcess(measured);
    if (!korvane.Succeeded) {
      state.SkipWithError("korvane failed");
      return;
    }
    state.SetIterationTime(korvane.Seconds);
    for (std::size_t at = 0; at < baselines.size(); ++at) {
      const ProcessCost floor = RunProcess(baselines[at].Run);
      if (!floor.Succeeded) {
        state.SkipWithError("a baseline failed");
        return;
      }
      costs[at].Measured.push_back(korvane);
      costs[at].Baseline.push_back(floor);
    }
  }
  for (std::size_t at = 0; at < baselines.size(); ++at) {
    const Summary summary = Summed(costs[at]);
    state.counters["ratio " + baselines[at].Name] = summary.Median;
    Summaries().emplace_back(name + " / " + baselines[at].Name, summary);
  }
}

Baseline PlainProgram() { return {"plain", {{PLAIN_PROGRAM}}}; }

void Startup(benchmark::State &state) {
  RunInterleaved(state, "korvane --version", {{KORVANE_PROGRAM, "--version"}}, {PlainProgram()});
}

void EmptyRunToStandardOutput(benchmark::State &state) {
  RunInterleaved(state, "empty run to standard output",
                 {{KORVANE_PROGRAM, "generate", "--revolutions", "0", "--output", "-", "--quiet"}},
                 {PlainProgram()});
}

// The durable floor writing the bytes of bytes.tap in calls of this size.
Baseline DurableFloor(const std::string &name, long piece) {
  return {name, {{FLOOR_PROGRAM, std::to_string(piece), "bytes.tap", "."}, true}};
}

// Whether the two files hold the same bytes, read a block at a time: the
// benchmark's own memory stays small, for a spawned process starts with its
// parent's peak resident memory as its own.
bool SameBytes(const char *path, const char *other) {
  std::ifstream one(path, std::ios::binary);
  std::ifstream two(other, std::ios::binary);
  std::vector<char> block(1 << 16), otherBlock(1 << 16);
  while (one && two) {
    one.read(block.data(), static_cast<std::streamsize>(block.size()));
    two.read(otherBlock.data(), static_cast<std::streamsize>(otherBlock.size()));
    if (one.gcount() != two.gcount() ||
        !std::equal(block.begin(), block.begin() + one.gcount(), otherBlock.begin()))
      return false;
  }
  return one.eof() && two.eof();
}

// Whether each floor, run once, leaves the bytes of bytes.tap under
// quelm.tap and nothing else beside them.
bool FloorsWriteTheBytes(const std::vector<Baseline> &floors) {
  for (const Baseline &floor : floors) {
    std::filesystem::remove("quelm.tap");
    if (!RunProcess(floor.Run).Succeeded || !SameBytes("bytes.tap", "quelm.tap"))
      return false;
    const std::filesystem::directory_iterator entries(".");
    if (std::distance(begin(entries), end(entries)) != 2)
      return false;
  }
  return true;
}

// The same run with its program sent to the null device: its points made and
// formatted, and the text discarded by the kernel (in 128-byte writes, as to
// any device, which costs a little more than discarding it in the process).
Baseline ComputationAlone(std::vector<std::string> korvane) {
  korvane.insert(korvane.end(), {"--output", "/dev/null"});
  return {"computation alone", {korvane}};
}

// The run of this many revolutions, as the command line makes it, against
// the floors writing its bytes; the bytes are made once, before the
// iterations, and the floors checked to write them.
void Run(benchmark::State &state) {
  const testing::ScratchDirectory scratch;
  const std::string revolutions = std::to_string(state.range(0));
  const std::string name = revolutions + (state.range(0) == 1 ? " revolution" : " revolutions");
  const std::vector<std::string> korvane = {
      KORVANE_PROGRAM, "generate",  "--seed",     "4242", "--planes", "xy",
      "--revolutions", revolutions, "--z-factor", "0.5",  "--quiet"};
  std::vector<std::string> formatted = korvane;
  formatted.insert(formatted.end(), {"--output", "bytes.tap"});
  if (!RunProcess({formatted}).Succeeded) {
    state.SkipWithError("korvane generate failed");
    return;
  }
  const std::vector<Baseline> floors = {DurableFloor("128-byte floor", 128),
                                        DurableFloor("1 MiB floor", 1L << 20)};
  if (!FloorsWriteTheBytes(floors)) {
    state.SkipWithError("a floor did not write the bytes");
    return;
  }
  std::vector<Baseline> baselines = floors;
  baselines.push_back(ComputationAlone(korvane));
  RunInterleaved(state, name, {korvane}, baselines);
}

void Interleaved(benchmark::internal::Benchmark *benchmark) {
  benchmark->Iterations(Iterations)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Startup)->Apply(Interleaved);
BENCHMARK(EmptyRunToStandardOutput)->Apply(Interleaved);
BENCHMARK(Run)->Arg(1)->Arg(100)->Arg(1000)->Arg(3000)->Apply(Interleaved);

std::string LoadAverage() {
  std::ifstream load("/proc/loadavg");
  std::string one, five, fifteen;
  load >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

void PrintSummaries(const std::string &loadBefore) {
  std::printf("\nkorvane / baseline, %d interleaved runs each (load average before: %s, after: "
              "%s)\n",
              Iterations, loadBefore.c_str(), LoadAverage().c_str());
  std::printf("  %-46s %7s  %-15s  %-13s %6s %10s %10s %9s\n", "case / baseline", "median",
              "quartiles", "lowest-highest", "CPU", "korvane ms", "base ms", "peak KiB");
  for (const auto &[name, summary] : Summaries())
    std::printf("  %-46s %7.2f  %6.2f - %-6.2f  %5.2f - %-5.2f %6.2f %10.2f %10.2f %9ld\n",
                name.c_str(), summary.Median, summary.FirstQuartile, summary.ThirdQuartile,
                summary.Low, summary.High, summary.CpuMedian, summary.MeasuredMilliseconds,
                summary.BaselineMilliseconds, summary.PeakKiB);
  std::printf("The 1 MiB floor is the disk's limit: the same bytes, durably, in the largest "
              "writes.\n");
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
