// SPDX-License-Identifier: GPL-3.0-or-later
// The console's cancel events reach a running `korvane.exe generate` as
// Windows delivers them: the system starts a thread in the process at the
// routine that calls the process's console handlers, with the event as its
// argument. The test does the same, as the console would, since the test's
// processes have no console whose keys it could press.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

#include "generation/program_file.h"
#include "tests/command_line.h"
#include "tests/directory_listing.h"
#include "tests/scratch_directory.h"
#include "tests/soon.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryListing;
using testing::ListDirectory;
using testing::WriteFile;

constexpr DWORD ControlCExit = 0xC000013A; // STATUS_CONTROL_C_EXIT

// A started `korvane.exe generate`, ended when the test leaves.
class RunningProgram {
public:
  explicit RunningProgram(const std::string &options) {
    std::wstring line = L"\"" + Wide(KORVANE_PROGRAM) + L"\" generate " + Wide(options);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    Started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &start, &Process);
  }
  ~RunningProgram() {
    if (!Started)
      return;
    TerminateProcess(Process.hProcess, 1);
    CloseHandle(Process.hProcess);
    CloseHandle(Process.hThread);
  }
  RunningProgram(const RunningProgram &) = delete;
  RunningProgram &operator=(const RunningProgram &) = delete;

  bool Started = false;

  // Runs the system's routine for console events in the program, as the
  // console does for a key or for its closing.
  bool Send(DWORD event) const {
    const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
    if (routine == nullptr)
      return false;
    HANDLE thread = CreateRemoteThread(Process.hProcess, nullptr, 0, routine,
                                       reinterpret_cast<void *>(static_cast<ULONG_PTR>(event)), 0,
                                       nullptr);
    if (thread == nullptr)
      return false;
    CloseHandle(thread);
    return true;
  }

  // The exit code, once the program ended within a minute; STILL_ACTIVE
  // otherwise.
  DWORD ExitCode() const {
    WaitForSingleObject(Process.hProcess, 60000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(Process.hProcess, &code);
    return code;
  }

private:
  static std::wstring Wide(const std::string &text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
    wide.pop_back();
    return wide;
  }

  PROCESS_INFORMATION Process{};
};

// Waits until the new program, beside the old file, holds more than 100,000
// bytes.
bool NewProgramGrows() {
  return testing::Soon([] {
    for (const auto &entry : fs::directory_iterator(fs::current_path())) {
      std::error_code busy;
      if (entry.path().filename() != ProgramFile::FileName &&
          fs::file_size(entry.path(), busy) > 100000 && !busy)
        return true;
    }
    return false;
  });
}

// Ctrl-C, Ctrl-Break and closing the console each stop the run, leave the
// old file and nothing else, and end the program as Ctrl-C ends one; also
// when the event comes twice, while the run is being put back.
TEST(WindowsConsoleEvents, EachStopsTheRunAndKeepsTheOldFile) {
  const struct {
    DWORD Event;
    const char *Name;
  } events[] = {{CTRL_C_EVENT, "Ctrl-C"},
                {CTRL_BREAK_EVENT, "Ctrl-Break"},
                {CTRL_CLOSE_EVENT, "close"}};
  for (const auto &event : events)
    for (const int times : {1, 2}) {
      const testing::ScratchDirectory scratch;
      WriteFile(ProgramFile::FileName, testing::PreviousProgram);
      const RunningProgram program("--revolutions 100000 --quiet");
      ASSERT_TRUE(program.Started);
      ASSERT_TRUE(NewProgramGrows()) << event.Name;
      for (int time = 0; time < times; ++time)
        ASSERT_TRUE(program.Send(event.Event)) << event.Name;
      EXPECT_EQ(program.ExitCode(), ControlCExit) << event.Name << " " << times;
      EXPECT_EQ(ListDirectory(),
                (DirectoryListing{{ProgramFile::FileName, testing::PreviousProgram}}))
          << event.Name << " " << times;
    }
}

} // namespace
} // namespace korvane
