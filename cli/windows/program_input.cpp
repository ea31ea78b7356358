// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/program_input.h"

#include <windows.h>

namespace korvane {

// The name goes to the system as the UTF-16 it keeps names in.
std::FILE *OpenProgramInput(const std::string &name) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
  if (size <= 0)
    return nullptr;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), size);
  return _wfopen(wide.c_str(), L"rb");
}

} // namespace korvane
