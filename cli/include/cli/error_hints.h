// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "cli/generate_options.h"
#include "runtime/user_error.h"

namespace korvane {

// One line that follows an error's text on the command line where that text
// names no cause or cure of its own (the window's texts are written for a
// box beside the fields); empty where it does.
std::string HintFor(const UserError &failure, const GenerateRequest &request);

// What is missing when a run answers "Hiányzó adatok!": the first empty
// text's option, or that no plane is chosen.
std::string MissingDataHint(const GenerateRequest &request);

// The option an unknown long option was most likely meant to be (one or
// two letters off, without its dashes), or empty.
std::string NearestOptionName(std::string_view written, const std::string_view *names,
                              std::size_t count);

} // namespace korvane
