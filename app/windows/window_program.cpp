// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_program.h"

#include <string>
#include <windows.h>

#include "cli/standard_text.h"

namespace korvane {
namespace {

// This program's own file.
std::wstring OwnFile() {
  std::wstring own(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
    if (length == 0)
      return {};
    if (length < own.size()) {
      own.resize(length);
      return own;
    }
    own.resize(own.size() * 2);
  }
}

// The command line's arguments after the program's name, as the system
// keeps them, so that they reach the window program exactly as given.
const wchar_t *ArgumentsAfterProgram(const wchar_t *commandLine) {
  const wchar_t *rest = commandLine;
  if (*rest == L'"') {
    ++rest;
    while (*rest != L'\0' && *rest != L'"')
      ++rest;
    if (*rest == L'"')
      ++rest;
  } else {
    while (*rest != L'\0' && *rest != L' ' && *rest != L'\t')
      ++rest;
  }
  return rest;
}

} // namespace

// The window program lies beside this one. It runs in this console's
// stead until its window is closed, and its status becomes this program's.
int StartWindowProgram(char *[]) {
  const std::wstring own = OwnFile();
  const std::wstring window =
      own.substr(0, own.find_last_of(L"\\/") + 1) + L"" KORVANE_WINDOW_PROGRAM;
  std::wstring commandLine = L"\"" + own + L"\"" + ArgumentsAfterProgram(GetCommandLineW());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(window.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    const DWORD error = GetLastError();
    WriteStandardText(StandardStream::Error, "korvane: the window cannot start: " + Utf8(window) +
                                                 ": error " + std::to_string(error) + "\n");
    return 1;
  }
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(started.hProcess, &status);
  CloseHandle(started.hProcess);
  return static_cast<int>(status);
}

} // namespace korvane
