// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/state_directory.h"

#include <cstdlib>
#include <random>
#include <windows.h>

namespace korvane::testing {

namespace fs = std::filesystem;

StateDirectory::StateDirectory() {
  const char *previous = std::getenv("LOCALAPPDATA");
  HadPrevious = previous != nullptr;
  Previous = HadPrevious ? previous : "";
  std::random_device random;
  Directory = fs::temp_directory_path() / ("korvane-state-" + std::to_string(random()));
  fs::create_directory(Directory);
  SetEnvironmentVariableW(L"LOCALAPPDATA", Directory.wstring().c_str());
  _wputenv_s(L"LOCALAPPDATA", Directory.wstring().c_str());
}

StateDirectory::~StateDirectory() {
  SetEnvironmentVariableW(L"LOCALAPPDATA",
                          HadPrevious ? fs::path(Previous).wstring().c_str() : nullptr);
  _wputenv_s(L"LOCALAPPDATA", HadPrevious ? fs::path(Previous).wstring().c_str() : L"");
  std::error_code ignored;
  fs::remove_all(Directory, ignored);
}

std::string StateDirectory::Environment() const { return "LOCALAPPDATA=" + Directory.string(); }

DirectoryListing StateDirectory::Journals() const {
  const fs::path journals = Directory / "korvane" / "journals";
  return fs::exists(journals) ? ListDirectory(journals) : DirectoryListing{};
}

} // namespace korvane::testing
