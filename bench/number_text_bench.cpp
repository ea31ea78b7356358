// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "tests/number_reference.h"
#include "numbers/number_text.h"
#include "numbers/parse_number.h"

namespace korvane::bench {
namespace {

// A point's coordinates as a run writes them: X and Y are doubles, Z is
// the extended product with the Z factor. A few hundred units at most.
struct Coordinates {
  double X;
  double Y;
  long double Z;
};

// Runs once per coordinate while Points() is being built. A single differing text in either format
// aborts the process, so no formatter is timed on points where its output disagrees with the
// reference.
template <typename Number> void CheckAgainstReference(Number value) {
  char text[NumberTextCapacity];
  // The Append functions return the end of what they wrote, so the text is the range from the
  // buffer's start to that pointer and needs no terminating null.
  if (std::string(text, AppendFixed(text, value, ',')) != reference::Fixed(value, ',') ||
      std::string(text, AppendGeneral(text, value, ',')) != reference::General(value, ',')) {
    std::fprintf(stderr, "formats differ from the reference\n");
    std::abort();
  }
}

// Built and checked on the first call, then shared by the formatting benchmarks and by Texts().
// The fixed engine seed gives every benchmark in a run the same 1365 points, that is 4095 numbers.
const std::vector<Coordinates> &Points() {
  static const std::vector<Coordinates> points = [] {
    std::mt19937_64 engine(1);
    std::uniform_real_distribution<double> coordinate(-300.0, 300.0);
    std::vector<Coordinates> made;
    for (int i = 0; i < 1365; ++i) {
      const double x = coordinate(engine);
      const double y = coordinate(engine);
      // The cast comes before the product so that the multiplication is done in long double. Z
      // stays within 90 of zero, since 300 * 0.3 = 90.
      made.push_back({x, y, static_cast<long double>(coordinate(engine)) * 0.3L});
    }
    for (const Coordinates &point : made) {
      CheckAgainstReference(point.X);
      CheckAgainstReference(point.Y);
      CheckAgainstReference(point.Z);
    }
    return made;
  }();
  return points;
}

// The points' coordinates as text, written by the reference formatter so that parsing input does
// not depend on AppendGeneral. The separator is '.', which strtold expects in the default C locale
// and Parse passes explicitly.
const std::vector<std::string> &Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    for (const Coordinates &point : Points())
      for (const long double value :
           {static_cast<long double>(point.X), static_cast<long double>(point.Y), point.Z})
        made.push_back(reference::General(value, '.'));
    return made;
  }();
  return texts;
}

// Formats every coordinate of every point, each in its own type.
template <typename Format> void FormatAll(benchmark::State &state, Format format) {
  // Fetched before the timed loop, which keeps building and checking the points out of the
  // measurement.
  const std::vector<Coordinates> &points = Points();
  for (auto _ : state)
    for (const Coordinates &point : points) {
      benchmark::DoNotOptimize(format(point.X));
      benchmark::DoNotOptimize(format(point.Y));
      benchmark::DoNotOptimize(format(point.Z));
    }
  // Three numbers per point, so 4095 items per iteration and a rate per number, not per point.
  state.SetItemsProcessed(state.iterations() * 3 * static_cast<std::int64_t>(points.size()));
}

void Fixed(benchmark::State &state) {
  FormatAll(state, [](auto value) {
    char text[NumberTextCapacity];
    return AppendFixed(text, value, ',') - text;
  });
}

// The long double parameter widens X and Y before the call. Widening is exact, so the value
// written is unchanged, while Fixed passes them on as double.
void FixedReference(benchmark::State &state) {
  FormatAll(state, [](long double value) { return reference::Fixed(value, ',').size(); });
}

void General(benchmark::State &state) {
  FormatAll(state, [](long double value) {
    char text[NumberTextCapacity];
    return AppendGeneral(text, value, ',') - text;
  });
}

void GeneralReference(benchmark::State &state) {
  FormatAll(state, [](long double value) { return reference::General(value, ',').size(); });
}

template <typename Parse> void ParseAll(benchmark::State &state, Parse parse) {
  const std::vector<std::string> &texts = Texts();
  for (auto _ : state)
    for (const std::string &text : texts)
      benchmark::DoNotOptimize(parse(text));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void Parse(benchmark::State &state) {
  ParseAll(state, [](const std::string &text) { return ParseNumber(text, '.'); });
}

void Strtold(benchmark::State &state) {
  ParseAll(state, [](const std::string &text) { return std::strtold(text.c_str(), nullptr); });
}

// The function names registered here are the keys under which main pairs each benchmark with its
// baseline. A name that matches no benchmark run has time 0, and its ratio is left out without a
// message.
BENCHMARK(Fixed);
BENCHMARK(FixedReference);
BENCHMARK(General);
BENCHMARK(GeneralReference);
BENCHMARK(Parse);
BENCHMARK(Strtold);

} // namespace
} // namespace korvane::bench

int main(int argc, char **argv) {
  return korvane::bench::RunWithRatios(
      argc, argv,
      {{"Fixed", "FixedReference"}, {"General", "GeneralReference"}, {"Parse", "Strtold"}});
}
