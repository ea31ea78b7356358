// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvane {

// A machine position as a program writes it, each coordinate the double a
// controller reads from its text.
struct WrittenPosition {
  double X;
  double Y;
  double Z;
};

// The smallest and largest value an axis reaches.
struct AxisReach {
  double Least;
  double Most;
};

// What a program will do, from its moves as written:
// - the length of its feed (G1) and rapid (G0) moves and their numbers, the
//   tool taken to start at the origin;
// - the time of the feed moves at their feed, without acceleration (length
//   over feed), and the feed moves a second that makes;
// - the reach of every axis over the positions the moves go to;
// - its steps, the feed moves that follow a feed move (so not a pass's
//   lead-in from the origin): the shortest and longest, and the turns
//   between successive steps of nonzero length (0 degrees straight on,
//   180 back): their median, to 0.01 degree, and how many exceed 90.
struct ProgramFigures {
  double FeedLength = 0;
  double RapidLength = 0;
  double FeedSeconds = 0;
  // The feed of the first feed move, in millimetres a minute (0: none).
  double Feed = 0;
  std::uint64_t FeedMoves = 0;
  std::uint64_t RapidMoves = 0;
  // X, Y, Z; nothing before the first move.
  std::optional<std::array<AxisReach, 3>> Reach;
  std::uint64_t Steps = 0;
  std::optional<double> ShortestStep;
  std::optional<double> LongestStep;
  std::uint64_t Turns = 0;
  std::uint64_t TurnsAbove90 = 0;
  std::optional<double> MedianTurn;

  // Feed moves over the seconds they take; 0 without either.
  double BlocksPerSecond() const;
  // The share of turns above 90 degrees, 0 ... 1; nothing without turns.
  std::optional<double> ShareAbove90() const;
};

// Follows a program's moves in the order they run and tells its figures.
class ProgramStatistics {
public:
  ProgramStatistics();
  // A G0 move to the position.
  void Rapid(const WrittenPosition &to);
  // A G1 move to the position at the feed, in millimetres a minute.
  void Feed(const WrittenPosition &to, double feed);
  ProgramFigures Figures() const;

private:
  void Reach(const WrittenPosition &to);
  void Turn(const WrittenPosition &step);

  ProgramFigures Totals;
  WrittenPosition At{0, 0, 0};
  bool AfterFeed = false;
  std::optional<WrittenPosition> LastStep;
  // The turns counted in bins of 0.01 degree, 0 ... 180.
  std::vector<std::uint64_t> TurnBins;
};

} // namespace korvane
