// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvane::bench {

// The console report, followed by each measured benchmark's time as a ratio
// against its baseline from the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  // Pairs of (benchmark, baseline) names.
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs);

  void ReportRuns(const std::vector<Run> &runs) override;
  void Finalize() override;
  // The real time of a benchmark per iteration, the median over its
  // repetitions when it has several, or 0 when it did not run.
  double Time(const std::string &name) const;

private:
  std::vector<std::pair<std::string, std::string>> Pairs;
  std::map<std::string, double> Times;
};

// Runs the benchmarks given on the command line, prints the ratios, then
// hands the times to more, for figures of its own.
int RunWithRatios(int argc, char **argv, std::vector<std::pair<std::string, std::string>> pairs,
                  const std::function<void(const RatioReporter &)> &more = {});

} // namespace korvane::bench
