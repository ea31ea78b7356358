// SPDX-License-Identifier: GPL-3.0-or-later
// Korvane's texts as a console shows them, read back from the console's own
// screen, whatever its code page, and as a pipe gets them. The test makes a
// console of its own (Wine's needs a display, which the test is given).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

#include "cli/standard_text.h"
#include "tests/scratch_directory.h"

namespace korvane {
namespace {

// A console of the test's own, its screen emptied before each text.
class Console : public ::testing::Test {
protected:
  void SetUp() override {
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << "no console: error " << GetLastError();
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    Screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(Screen, &mode)) << "the console's screen cannot be used";
    ASSERT_TRUE(SetConsoleScreenBufferSize(Screen, {160, 200}));
  }
  void TearDown() override {
    CloseHandle(Screen);
    FreeConsole();
  }

  void Empty() const {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    GetConsoleScreenBufferInfo(Screen, &screen);
    DWORD filled = 0;
    FillConsoleOutputCharacterW(Screen, L' ', screen.dwSize.X * screen.dwSize.Y, {0, 0}, &filled);
    SetConsoleCursorPosition(Screen, {0, 0});
  }

  // The screen's lines down to the cursor, without their trailing blanks,
  // as UTF-8.
  std::vector<std::string> Lines() const {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    GetConsoleScreenBufferInfo(Screen, &screen);
    std::vector<std::string> lines;
    for (SHORT row = 0; row <= screen.dwCursorPosition.Y; ++row) {
      std::wstring line(static_cast<std::size_t>(screen.dwSize.X), L' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterW(Screen, line.data(), screen.dwSize.X, {0, row}, &read);
      line.resize(line.find_last_not_of(L' ') + 1);
      lines.push_back(Utf8(line));
    }
    return lines;
  }

  // Whether a line of the console starts with this text (a long line goes
  // on past the console's width and is not looked at further).
  bool Shows(const std::string &start) const {
    for (const std::string &shown : Lines())
      if (shown.rfind(start, 0) == 0)
        return true;
    return false;
  }

  // Runs korvane.exe with these arguments in this console, to its end.
  DWORD RunInConsole(const std::wstring &arguments) const {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nothing;
    start.hStdOutput = Screen;
    start.hStdError = Screen;
    std::wstring line = L"\"" + Utf16(KORVANE_PROGRAM) + L"\" " + arguments;
    PROCESS_INFORMATION child{};
    const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &start, &child);
    CloseHandle(nothing);
    if (!started)
      return static_cast<DWORD>(-1);
    WaitForSingleObject(child.hProcess, 60000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return code;
  }

  HANDLE Screen = INVALID_HANDLE_VALUE;
};

constexpr const char *Letters = "Rádiusz: árvíztűrő tükörfúrógép, Hiányzó adatok!";

// The console shows the letters themselves in code pages that hold some of
// them, none of them, and all of them.
TEST_F(Console, ShowsTheLettersInEveryCodePage) {
  for (const UINT codePage : {437u, 850u, 1250u, 65001u}) {
    ASSERT_TRUE(SetConsoleOutputCP(codePage)) << codePage;
    Empty();
    ASSERT_TRUE(WriteText(Screen, std::string(Letters) + "\nnext line\n")) << codePage;
    EXPECT_EQ(Lines(), (std::vector<std::string>{Letters, "next line", ""})) << codePage;
  }
}

// korvane.exe's help, its refusal and a name it tells back, as the console
// shows them in its own code page (the lines' starts).
TEST_F(Console, ShowsKorvanesTexts) {
  const testing::ScratchDirectory scratch;
  const struct {
    const wchar_t *Arguments;
    DWORD Code;
    const char *Line;
  } rows[] = {
      {L"generate --help", 0, "  --radius <TEXT>       The radius (\"Rádiusz\"). Default: 30."},
      {L"generate --planes \"\"", 1, "korvane: Hiányzó adatok!"},
      {L"generate --seed 5 --planes xy --output árvíztűrő.tap", 0,
       "korvane: wrote árvíztűrő.tap (X-Y 365 points; seed 5)"},
  };
  ASSERT_TRUE(SetConsoleOutputCP(850));
  for (const auto &row : rows) {
    Empty();
    EXPECT_EQ(RunInConsole(row.Arguments), row.Code) << Utf8(row.Arguments);
    EXPECT_TRUE(Shows(row.Line)) << Utf8(row.Arguments) << " shows:\n"
                                 << ::testing::PrintToString(Lines());
  }
}

// A pipe gets UTF-8 bytes, every line ending in "\r\n".
TEST(PipedText, IsUtf8WithWindowsLineEnds) {
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  ASSERT_TRUE(CreatePipe(&reading, &writing, nullptr, 0));
  ASSERT_TRUE(WriteText(writing, "Hiányzó adatok!\nő\r\n\n"));
  CloseHandle(writing);
  std::string bytes(64, '\0');
  DWORD read = 0;
  ReadFile(reading, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(reading);
  bytes.resize(read);
  EXPECT_EQ(bytes, "Hi\xC3\xA1nyz\xC3\xB3 adatok!\r\n\xC5\x91\r\n\r\n");
}

} // namespace
} // namespace korvane
