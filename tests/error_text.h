// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>

namespace korvane::testing {

// The text of the error of type Error that a call throws, or "" when it
// returns; an error of another type goes through.
template <typename Error = std::exception, typename Call> std::string ErrorTextOf(Call &&call) {
  try {
    call();
  } catch (const Error &error) {
    return error.what();
  }
  return "";
}

} // namespace korvane::testing
