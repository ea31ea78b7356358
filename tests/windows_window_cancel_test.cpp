// SPDX-License-Identifier: GPL-3.0-or-later
// "Mégse" clicked as Windows delivers a click, on the system's own windows
// (Qt's Windows platform on a display), while the run's file is large: a
// gate of the test's own holds the run, with the events running, from the
// moment the dialog is up and the file has grown until the click is
// posted; then the run goes on at its own speed. A thread of the test's
// watches the dialog's window and the directory meanwhile.
#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <thread>
#include <windows.h>

#include "generation/program_file.h"
#include "runtime/decimal_separator.h"
#include "tests/directory_listing.h"
#include "tests/fixed_surroundings.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/soon.h"
#include "window/main_window.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char *Previous = "(previous program)\r\nM30\r\n";
// How large the file being written is when the click comes.
constexpr std::uintmax_t BytesAtTheClick = 32u << 20;

// The size of what the run has written: its hidden replacement's, or the
// file's own where it is written in place.
std::uintmax_t WrittenSoFar(const fs::path &directory) {
  std::uintmax_t largest = 0;
  std::error_code error;
  for (const fs::directory_entry &entry : fs::directory_iterator(directory, error)) {
    const std::uintmax_t size = entry.file_size(error);
    if (!error && size > largest)
      largest = size;
  }
  return largest;
}

bool HiddenFileThere(const fs::path &directory) {
  std::error_code error;
  for (const fs::directory_entry &entry : fs::directory_iterator(directory, error))
    if (entry.path().filename().string().starts_with("."))
      return true;
  return false;
}

// Whether the run has let its file go: no hidden file, and nothing larger
// than the old file.
bool Settled(const fs::path &directory) {
  return !HiddenFileThere(directory) &&
         WrittenSoFar(directory) <= std::char_traits<char>::length(Previous);
}

// What the gate hands the watching thread: the dialog's window and the
// middle of its button in the window's client area.
struct Handover {
  std::atomic<HWND> Dialog{nullptr};
  std::atomic<LPARAM> Button{0};
  std::atomic<bool> Posted{false};
};

QProgressDialog *ShownDialog() {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *dialog = qobject_cast<QProgressDialog *>(widget); dialog && dialog->isVisible())
      return dialog;
  return nullptr;
}

// Holds the run at its reports, the events running, from the moment the
// dialog is up and the file large until the click is posted.
class Gate : public RunObserver {
public:
  Gate(Handover &handover, fs::path directory) : Hand(handover), Directory(std::move(directory)) {}

  bool KeepRunning(double) override {
    if (Hand.Posted)
      return true;
    QProgressDialog *dialog = ShownDialog();
    if (dialog == nullptr || WrittenSoFar(Directory) < BytesAtTheClick)
      return true;
    const auto *button = dialog->findChild<QPushButton *>();
    const QPoint middle = button->mapTo(dialog, button->rect().center());
    Hand.Button = MAKELPARAM(middle.x(), middle.y());
    Hand.Dialog = reinterpret_cast<HWND>(dialog->winId());
    while (!Hand.Posted)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return true;
  }

private:
  Handover &Hand;
  fs::path Directory;
};

// When the click was posted, and when the dialog's window was first seen
// gone and the file settled.
struct Timings {
  bool Clicked = false;
  bool DialogGone = false;
  bool FileGone = false;
  Clock::time_point Pressed;
  Clock::time_point DialogGoneAt;
  Clock::time_point FileGoneAt;
};

// Clicks "Mégse" as the system delivers a click, then watches, until a
// hang would be plain, for the dialog's window to go and the file to be
// settled.
void ClickAndWatch(Handover &hand, const fs::path &directory, Timings &times) {
  times.Clicked = testing::Soon([&] { return hand.Dialog.load() != nullptr; });
  const HWND dialog = hand.Dialog;
  const LPARAM at = hand.Button;
  times.Pressed = Clock::now();
  if (times.Clicked) {
    PostMessageW(dialog, WM_MOUSEMOVE, 0, at);
    PostMessageW(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(dialog, WM_LBUTTONUP, 0, at);
  }
  hand.Posted = true;
  if (!times.Clicked)
    return;
  testing::Soon([&] {
    const Clock::time_point now = Clock::now();
    if (!times.DialogGone && (!IsWindow(dialog) || !IsWindowVisible(dialog))) {
      times.DialogGone = true;
      times.DialogGoneAt = now;
    }
    if (!times.FileGone && Settled(directory)) {
      times.FileGone = true;
      times.FileGoneAt = now;
    }
    return times.DialogGone && times.FileGone;
  });
}

long long Milliseconds(Clock::duration span) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

// A lone file is replaced; one of two names is written in place, its old
// bytes kept aside.
struct Case {
  const char *Name;
  bool SecondLink;
};

void PrintTo(const Case &shown, std::ostream *out) { *out << shown.Name; }

class WindowCancel : public ::testing::TestWithParam<Case> {};

// The old file stays byte for byte, under both its names, no hidden file
// is left, nothing is shown; and the file is settled before the dialog
// goes, so that however long the system takes to take a window away, the
// run has let its file go first.
TEST_P(WindowCancel, MegseLeavesTheOldFileAndNothingElse) {
  SetDecimalSeparator(',');
  const testing::ScratchDirectory scratch;
  testing::WriteFile(ProgramFile::FileName, Previous);
  testing::DirectoryListing before{{ProgramFile::FileName, Previous}};
  if (GetParam().SecondLink) {
    ASSERT_TRUE(CreateHardLinkW(L"second.tap", L"quelm.tap", nullptr));
    before.emplace("second.tap", Previous);
  }
  testing::RecordingMessages messages;
  TForm1 form(messages);
  Handover hand;
  Gate gate(hand, scratch.Path());
  form.SetSurroundings({std::nullopt, testing::Unlimited, &gate});
  // Far more than the run can write before the click: it ends only by it.
  form.findChild<QLineEdit *>("Edit4")->setText("100000");
  form.show();
  Timings times;
  std::thread watcher(ClickAndWatch, std::ref(hand), scratch.Path(), std::ref(times));
  form.findChild<QPushButton *>("Button1")->click();
  const Clock::time_point returned = Clock::now();
  watcher.join();
  ASSERT_TRUE(times.Clicked);
  ASSERT_TRUE(times.DialogGone);
  ASSERT_TRUE(times.FileGone);
  std::cout << GetParam().Name << ": the file settled "
            << Milliseconds(times.FileGoneAt - times.Pressed)
            << " ms after the click, the dialog gone after "
            << Milliseconds(times.DialogGoneAt - times.Pressed)
            << " ms, the press's handler done after " << Milliseconds(returned - times.Pressed)
            << " ms\n";
  EXPECT_LE((times.FileGoneAt - times.Pressed).count(),
            (times.DialogGoneAt - times.Pressed).count())
      << "the dialog went before the file was settled";
  EXPECT_TRUE(messages.Errors.empty());
  EXPECT_EQ(testing::ListDirectory(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, WindowCancel,
                         ::testing::Values(Case{"replaced", false}, Case{"written in place", true}),
                         [](const auto &info) {
                           return std::string(info.param.SecondLink ? "InPlace" : "Replaced");
                         });

} // namespace
} // namespace korvane
