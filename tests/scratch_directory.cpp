// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/scratch_directory.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace korvane::testing {

namespace {

// A new directory of a name no other has, which only its maker may enter
// (on Windows, where the C library has no mkdtemp, one of a random name
// that did not exist before).
std::filesystem::path MakeFreshDirectory() {
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
#ifdef _WIN32
  std::random_device random;
  for (int tries = 0; tries < 100; ++tries) {
    const std::filesystem::path candidate = temporary / ("korvane-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate))
      return candidate;
  }
#else
  std::string pattern = (temporary / "korvane-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr)
    return pattern;
#endif
  throw std::runtime_error("cannot make a scratch directory");
}

} // namespace

ScratchDirectory::ScratchDirectory()
    : Previous(std::filesystem::current_path()), Directory(MakeFreshDirectory()) {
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
