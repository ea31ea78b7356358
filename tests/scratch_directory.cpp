// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/scratch_directory.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korvane::testing {

ScratchDirectory::ScratchDirectory() : Previous(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a scratch directory");
  Directory = pattern;
  std::filesystem::current_path(Directory);
}

ScratchDirectory::~ScratchDirectory() {
  std::filesystem::current_path(Previous);
  std::error_code ignored;
  std::filesystem::permissions(Directory, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(Directory, ignored);
}

std::string ReadFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path &path, const std::string &content) {
  std::ofstream(path, std::ios::binary) << content;
}

} // namespace korvane::testing
