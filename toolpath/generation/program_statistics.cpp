// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/program_statistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane {
namespace {

constexpr int BinsPerDegree = 100;
constexpr std::size_t TurnBinCount = 180 * BinsPerDegree;

double LengthOf(const WrittenPosition &step) { return std::hypot(step.X, step.Y, step.Z); }

WrittenPosition Between(const WrittenPosition &from, const WrittenPosition &to) {
  return {to.X - from.X, to.Y - from.Y, to.Z - from.Z};
}

double Dot(const WrittenPosition &a, const WrittenPosition &b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// The angle between two directions in degrees, from the sine and cosine
// together, which keeps its precision near 0 and 180 degrees.
double AngleBetween(const WrittenPosition &a, const WrittenPosition &b) {
  const WrittenPosition cross{a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
  return std::atan2(LengthOf(cross), Dot(a, b)) * 180 / std::numbers::pi;
}

// The middle of the bin that holds the turn of this rank, counted from 0.
double BinMiddleAtRank(const std::vector<std::uint64_t> &bins, std::uint64_t rank) {
  std::uint64_t counted = 0;
  std::size_t bin = 0;
  while (counted + bins[bin] <= rank)
    counted += bins[bin++];
  return (static_cast<double>(bin) + 0.5) / BinsPerDegree;
}

} // namespace

double ProgramFigures::BlocksPerSecond() const {
  return FeedSeconds > 0 ? static_cast<double>(FeedMoves) / FeedSeconds : 0;
}

std::optional<double> ProgramFigures::ShareAbove90() const {
  if (Turns == 0)
    return std::nullopt;
  return static_cast<double>(TurnsAbove90) / static_cast<double>(Turns);
}

ProgramStatistics::ProgramStatistics() : TurnBins(TurnBinCount, 0) {}

void ProgramStatistics::Rapid(const WrittenPosition &to) {
  Totals.RapidLength += LengthOf(Between(At, to));
  ++Totals.RapidMoves;
  Reach(to);
  AfterFeed = false;
  LastStep.reset();
}

void ProgramStatistics::Feed(const WrittenPosition &to, double feed) {
  const WrittenPosition step = Between(At, to);
  const double length = LengthOf(step);
  Totals.FeedLength += length;
  Totals.FeedSeconds += length / feed * 60;
  if (Totals.FeedMoves++ == 0)
    Totals.Feed = feed;
  if (AfterFeed) {
    ++Totals.Steps;
    Totals.ShortestStep = std::min(Totals.ShortestStep.value_or(length), length);
    Totals.LongestStep = std::max(Totals.LongestStep.value_or(length), length);
    if (length > 0)
      Turn(step);
  }
  Reach(to);
  AfterFeed = true;
}

void ProgramStatistics::Turn(const WrittenPosition &step) {
  if (LastStep) {
    const double angle = AngleBetween(*LastStep, step);
    ++Totals.Turns;
    if (Dot(*LastStep, step) < 0)
      ++Totals.TurnsAbove90;
    const auto bin = static_cast<std::size_t>(angle * BinsPerDegree);
    ++TurnBins[std::min(bin, TurnBinCount - 1)];
  }
  LastStep = step;
}

void ProgramStatistics::Reach(const WrittenPosition &to) {
  At = to;
  if (!Totals.Reach) {
    Totals.Reach = {{{to.X, to.X}, {to.Y, to.Y}, {to.Z, to.Z}}};
    return;
  }
  const double values[] = {to.X, to.Y, to.Z};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    AxisReach &reach = (*Totals.Reach)[axis];
    reach.Least = std::min(reach.Least, values[axis]);
    reach.Most = std::max(reach.Most, values[axis]);
  }
}

ProgramFigures ProgramStatistics::Figures() const {
  ProgramFigures figures = Totals;
  if (figures.Turns > 0)
    figures.MedianTurn = (BinMiddleAtRank(TurnBins, (figures.Turns - 1) / 2) +
                          BinMiddleAtRank(TurnBins, figures.Turns / 2)) /
                         2;
  return figures;
}

} // namespace korvane
