// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cut_off_run.h"

#include <filesystem>
#include <stdexcept>
#include <windows.h>

#include "files/rollback_journal.h"
#include "tests/scratch_directory.h"

namespace korvane::testing {

void LeaveCutOffRun(const std::string &name, const std::string &program) {
  namespace fs = std::filesystem;
  const std::string written = name + ".program";
  WriteFile(written, program);
  const HANDLE file = CreateFileW(fs::path(name).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  const HANDLE replacement =
      CreateFileW(fs::path(written).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || replacement == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot open " + name);
  {
    const RollbackJournal journal(file, fs::absolute(name).wstring(), replacement);
    OVERLAPPED start{};
    DWORD done = 0;
    if (!::WriteFile(file, program.data(), 8, &done, &start) || done != 8)
      throw std::runtime_error("cannot write " + name);
  }
  CloseHandle(file);
  CloseHandle(replacement);
  fs::remove(written);
}

} // namespace korvane::testing
