// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace korvane::testing {

// A fresh temporary directory that is the current directory for the
// object's lifetime; removed afterwards.
class ScratchDirectory {
public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory &) = delete;
  ScratchDirectory &operator=(const ScratchDirectory &) = delete;

  const std::filesystem::path &Path() const { return Directory; }

private:
  std::filesystem::path Previous;
  std::filesystem::path Directory;
};

// The whole content of a file, as bytes.
std::string ReadFile(const std::filesystem::path &path);
void WriteFile(const std::filesystem::path &path, const std::string &content);

} // namespace korvane::testing
