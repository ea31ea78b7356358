// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

#include "tests/directory_listing.h"

namespace korvane::testing {

// A fresh directory that is the user's state directory ($XDG_STATE_HOME;
// on Windows %LOCALAPPDATA%) for the object's lifetime, so that the journals
// of files written in place go to its korvane/ folder (korvane\journals);
// removed afterwards.
class StateDirectory {
public:
  StateDirectory();
  ~StateDirectory();
  StateDirectory(const StateDirectory &) = delete;
  StateDirectory &operator=(const StateDirectory &) = delete;

  const std::filesystem::path &Path() const { return Directory; }
  // The environment entry that gives a started program this directory.
  std::string Environment() const;
  // What Korvane's folder of journals there holds (nothing when there is
  // none).
  DirectoryListing Journals() const;

private:
  std::string Previous;
  bool HadPrevious;
  std::filesystem::path Directory;
};

} // namespace korvane::testing
