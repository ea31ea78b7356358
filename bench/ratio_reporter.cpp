// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/ratio_reporter.h"

#include <cstdio>

namespace korvane::bench {

// Prints the usual console report and collects one time per benchmark function along the way, from
// which the ratios are worked out at the end. ReportRuns fills Times as results arrive, Finalize
// prints the pairs once they are all in, and RunWithRatios then offers the same times to its
// callback.
RatioReporter::RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
    : Pairs(std::move(pairs)) {}

void RatioReporter::ReportRuns(const std::vector<Run> &runs) {
  for (const Run &run : runs) {
    // The first repetition's time stands until a median arrives and replaces it.
    if (run.run_type == Run::RT_Iteration)
      Times.try_emplace(run.run_name.function_name, run.GetAdjustedRealTime());
    else if (run.aggregate_name == "median")
      Times.insert_or_assign(run.run_name.function_name, run.GetAdjustedRealTime());
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\nRatios (baseline time / measured time, same run):\n");
  for (const auto &[measured, baseline] : Pairs) {
    // Time gives 0 for a benchmark that was filtered out, so this skips the pair and avoids
    // dividing by zero.
    if (Time(measured) > 0 && Time(baseline) > 0)
      std::printf("  %-28s %6.2fx faster than %s\n", measured.c_str(),
                  Time(baseline) / Time(measured), baseline.c_str());
  }
}

double RatioReporter::Time(const std::string &name) const {
  const auto found = Times.find(name);
  return found == Times.end() ? 0 : found->second;
}

int RunWithRatios(int argc, char **argv, std::vector<std::pair<std::string, std::string>> pairs,
                  const std::function<void(const RatioReporter &)> &more) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Calling an empty std::function would throw, and the default argument is empty.
  if (more)
    more(reporter);
  benchmark::Shutdown();
  return 0;
}

} // namespace korvane::bench
