// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "runtime/user_messages.h"

namespace korvane::testing {

// Keeps what would have been shown, so no test ever waits on a dialog.
class RecordingMessages : public UserMessages {
public:
  void ShowInformation(const std::string &text) override { Information.push_back(text); }
  void ShowError(const std::string &text) override { Errors.push_back(text); }

  std::vector<std::string> Information;
  std::vector<std::string> Errors;
};

} // namespace korvane::testing
