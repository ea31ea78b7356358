// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "command/generate_command.h"
#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/recording_messages.h"

namespace korvane::testing {

// The runs that the file tests make, under a comma separator: one turn in
// every plane, and about a megabyte (many times what a run holds before it
// is written); and the old program they find at the name.
inline const GenerationParameters OneTurn{"30", "2", "2", "1", "0,5", {true, true, true}};
inline const GenerationParameters LongRun{"30", "2", "2", "40", "0,5", {true, true, true}};
inline constexpr const char *Previous = "(previous program)\r\nM30\r\n";

// The error text of a run with the fixed seed, no room check and no views;
// "" when it completes.
inline std::string ErrorOfRun(const GenerationParameters &parameters = OneTurn) {
  RecordingMessages messages;
  return ErrorTextOf([&] { Generate(parameters, nullptr, messages, {FixedSeed, Unlimited}); });
}

} // namespace korvane::testing
