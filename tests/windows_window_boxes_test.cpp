// SPDX-License-Identifier: GPL-3.0-or-later
// Korvane's message boxes as Windows shows them, read through the system's
// own window functions: the window program is started as the Start menu
// starts it and as korvane.exe starts it, on a display (Wine's windows need
// one, which the test is given), and its generate button is clicked with
// no plane chosen (the information box) and with a folder where the
// program would go (the error box).
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

#include "generation/program_file.h"
#include "tests/scratch_directory.h"
#include "tests/soon.h"

namespace korvane {
namespace {

std::wstring Wide(const std::string &text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  wide.pop_back();
  return wide;
}

std::wstring TextOf(HWND window) {
  std::wstring text(512, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), 512)));
  return text;
}

std::wstring ClassOf(HWND window) {
  std::wstring name(256, L'\0');
  name.resize(static_cast<std::size_t>(GetClassNameW(window, name.data(), 256)));
  return name;
}

std::vector<HWND> VisibleTopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        if (IsWindowVisible(window))
          reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

// A visible window of Korvane's window program, other than the main one.
HWND OtherWindowOf(HWND main) {
  for (HWND window : VisibleTopLevelWindows())
    if (window != main && ProcessOf(window) == ProcessOf(main))
      return window;
  return nullptr;
}

// A click of the left button at a point of the window's client area.
void Click(HWND window, int x, int y) {
  PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// The controls' centres in the window's layout.
constexpr POINT PlaneBoxes[] = {{88, 216}, {140, 216}, {192, 216}};
constexpr POINT GenerateButton = {136, 320};

// The window program, started one way or the other, until the test leaves.
class StartedKorvane {
public:
  // With --decimal-point, so that the fields' first texts are numbers
  // whatever the prefix's regional settings.
  explicit StartedKorvane(const std::string &program) {
    std::wstring line = L"\"" + Wide(program) + L"\" --decimal-point";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    Started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &start, &Process);
  }
  ~StartedKorvane() {
    if (Main != nullptr)
      PostMessageW(Main, WM_CLOSE, 0, 0);
    if (Started) {
      if (WaitForSingleObject(Process.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(Process.hProcess, 1);
      CloseHandle(Process.hProcess);
      CloseHandle(Process.hThread);
    }
  }
  StartedKorvane(const StartedKorvane &) = delete;
  StartedKorvane &operator=(const StartedKorvane &) = delete;

  // Waits for the main window, captioned "Korvane".
  bool Opened() {
    return testing::Soon([this] {
      for (HWND window : VisibleTopLevelWindows())
        if (TextOf(window) == L"Korvane") {
          Main = window;
          return true;
        }
      return false;
    });
  }

  bool Started = false;
  HWND Main = nullptr;

private:
  PROCESS_INFORMATION Process{};
};

std::vector<HWND> VisibleChildren(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM list) -> BOOL {
        if (IsWindowVisible(child))
          reinterpret_cast<std::vector<HWND> *>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

// A box as the system sees it: its window class, caption, owner, whether
// it shows an icon, its texts and its buttons.
struct ShownBox {
  std::wstring Class;
  std::wstring Caption;
  HWND Owner = nullptr;
  bool Icon = false;
  std::vector<std::wstring> Texts;
  std::vector<std::wstring> Buttons;
  // How far the box's middle is from the middle of its screen's work area.
  int OffCentre = 0;
};

int OffCentre(HWND box) {
  RECT frame{};
  GetWindowRect(box, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT &area = monitor.rcWork;
  return std::abs((frame.left + frame.right) - (area.left + area.right)) / 2 +
         std::abs((frame.top + frame.bottom) - (area.top + area.bottom)) / 2;
}

ShownBox Read(HWND box) {
  ShownBox shown;
  shown.Class = ClassOf(box);
  shown.Caption = TextOf(box);
  shown.Owner = GetWindow(box, GW_OWNER);
  shown.OffCentre = OffCentre(box);
  for (HWND child : VisibleChildren(box)) {
    const std::wstring kind = ClassOf(child);
    if (kind == L"Button")
      shown.Buttons.push_back(TextOf(child));
    else if (kind == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      shown.Icon = shown.Icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
    else if (kind == L"Static" && !TextOf(child).empty())
      shown.Texts.push_back(TextOf(child));
  }
  return shown;
}

// Reads the box that comes up, then presses its one button with Enter.
ShownBox WaitForBox(HWND main) {
  HWND box = nullptr;
  testing::Soon([&] { return (box = OtherWindowOf(main)) != nullptr; });
  if (box == nullptr)
    return {};
  const ShownBox shown = Read(box);
  PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(box, WM_KEYUP, VK_RETURN, 0);
  testing::Soon([&] { return !IsWindow(box) || !IsWindowVisible(box); });
  return shown;
}

// A system message box of the main window's, captioned "korvane", in the
// middle of the screen, with one OK, the text and the stop icon or none.
void ExpectSystemBox(const ShownBox &box, HWND main, bool icon, const std::wstring &text,
                     const std::string &program) {
  EXPECT_EQ(box.Class, L"#32770") << program;
  EXPECT_EQ(box.Caption, L"korvane") << program;
  EXPECT_EQ(box.Owner, main) << program;
  EXPECT_EQ(box.Icon, icon) << program;
  EXPECT_LE(box.OffCentre, 2) << program;
  EXPECT_EQ(box.Texts, std::vector<std::wstring>{text}) << program;
  EXPECT_EQ(box.Buttons, std::vector<std::wstring>{L"OK"}) << program;
}

// The system's own boxes, owned by the main window, captioned "korvane"
// however the program was started, in the middle of the screen, with one
// OK: the error box with the stop icon, the information box without an
// icon.
TEST(WindowBoxes, SystemBoxesOwnedByTheWindow) {
  for (const std::string program : {KORVANE_WINDOW_PROGRAM, KORVANE_PROGRAM}) {
    const testing::ScratchDirectory scratch;
    std::filesystem::create_directory(ProgramFile::FileName);
    StartedKorvane korvane(program);
    ASSERT_TRUE(korvane.Started) << program;
    ASSERT_TRUE(korvane.Opened()) << program;
    Click(korvane.Main, GenerateButton.x, GenerateButton.y);
    ExpectSystemBox(WaitForBox(korvane.Main), korvane.Main, true, L"File access denied.", program);
    for (const POINT box : PlaneBoxes)
      Click(korvane.Main, box.x, box.y);
    Click(korvane.Main, GenerateButton.x, GenerateButton.y);
    ExpectSystemBox(WaitForBox(korvane.Main), korvane.Main, false, L"Hiányzó adatok!", program);
    // Enter pressed OK: the window is free again and nothing else is up.
    EXPECT_TRUE(testing::Soon([&] { return IsWindowEnabled(korvane.Main); })) << program;
    EXPECT_EQ(OtherWindowOf(korvane.Main), nullptr) << program;
  }
}

// The main window as the system shows it: its frame's top-left corner at
// (113, 171), a client area of 751 x 479, a title bar with the system menu
// and the close box, no minimise or maximise box, no sizing border; a
// dialog's frame without an icon of its own, so that no icon shows in the
// title bar, while the program's file holds the icon that the taskbar and
// the Start menu show.
TEST(WindowBoxes, MainWindowFrame) {
  StartedKorvane korvane(KORVANE_WINDOW_PROGRAM);
  ASSERT_TRUE(korvane.Started);
  ASSERT_TRUE(korvane.Opened());
  RECT frame{};
  ASSERT_TRUE(GetWindowRect(korvane.Main, &frame));
  EXPECT_EQ(frame.left, 113);
  EXPECT_EQ(frame.top, 171);
  RECT client{};
  ASSERT_TRUE(GetClientRect(korvane.Main, &client));
  EXPECT_EQ(client.right, 751);
  EXPECT_EQ(client.bottom, 479);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(korvane.Main, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
  const auto extended = static_cast<DWORD>(GetWindowLongPtrW(korvane.Main, GWL_EXSTYLE));
  EXPECT_NE(extended & WS_EX_DLGMODALFRAME, 0u);
  for (const WPARAM kind : {ICON_SMALL, ICON_BIG})
    EXPECT_EQ(SendMessageW(korvane.Main, WM_GETICON, kind, 0), 0) << "icon kind " << kind;
  EXPECT_EQ(GetClassLongPtrW(korvane.Main, GCLP_HICONSM), 0u);
  EXPECT_EQ(GetClassLongPtrW(korvane.Main, GCLP_HICON), 0u);
  EXPECT_GE(ExtractIconExW(Wide(KORVANE_WINDOW_PROGRAM).c_str(), -1, nullptr, nullptr, 0), 1u);
}

} // namespace
} // namespace korvane
