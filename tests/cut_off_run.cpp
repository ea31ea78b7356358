// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cut_off_run.h"

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "files/rollback_journal.h"
#include "tests/scratch_directory.h"

namespace korvane::testing {

void LeaveCutOffRun(const std::string &name, const std::string &program) {
  namespace fs = std::filesystem;
  const std::string written = name + ".program";
  WriteFile(written, program);
  const int file = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  const int replacement = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
  if (file == -1 || replacement == -1)
    throw std::runtime_error("cannot open " + name);
  {
    const RollbackJournal journal(file, fs::absolute(name).string(), replacement);
    if (::pwrite(file, program.data(), 8, 0) != 8)
      throw std::runtime_error("cannot write " + name);
  }
  ::close(file);
  ::close(replacement);
  fs::remove(written);
}

} // namespace korvane::testing
