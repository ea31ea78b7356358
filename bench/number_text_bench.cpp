#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "tests/number_reference.h"
#include "toolpath/number_text.h"
#include "toolpath/parse_number.h"

namespace korvane::bench {
namespace {

// Coordinates as a run makes them: a few hundred units at most, with the
// long double Z among them.
const std::vector<long double> &Values() {
  static const std::vector<long double> values = [] {
    std::mt19937_64 engine(1);
    std::uniform_real_distribution<double> coordinate(-300.0, 300.0);
    std::vector<long double> made;
    for (int i = 0; i < 4096; ++i)
      made.push_back(i % 3 == 2 ? static_cast<long double>(coordinate(engine)) * 0.5L
                                : coordinate(engine));
    for (const long double value : made) {
      char text[NumberTextCapacity];
      if (std::string(text, AppendFixed(text, value, ',')) != reference::Fixed(value, ',') ||
          std::string(text, AppendGeneral(text, value, ',')) != reference::General(value, ',')) {
        std::fprintf(stderr, "formats differ from the reference\n");
        std::abort();
      }
    }
    return made;
  }();
  return values;
}

const std::vector<std::string> &Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    for (const long double value : Values())
      made.push_back(reference::General(value, '.'));
    return made;
  }();
  return texts;
}

template <typename Format> void FormatAll(benchmark::State &state, Format format) {
  const std::vector<long double> &values = Values();
  for (auto _ : state)
    for (const long double value : values)
      benchmark::DoNotOptimize(format(value));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// One of Korvane's two forms, written into a local buffer.
template <char *(*Append)(char *, Extended, char)> void Ours(benchmark::State &state) {
  FormatAll(state, [](long double value) {
    char text[NumberTextCapacity];
    return Append(text, value, ',') - text;
  });
}

void Fixed(benchmark::State &state) { Ours<AppendFixed>(state); }

void FixedReference(benchmark::State &state) {
  FormatAll(state, [](long double value) { return reference::Fixed(value, ',').size(); });
}

void General(benchmark::State &state) { Ours<AppendGeneral>(state); }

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
