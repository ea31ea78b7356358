// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "generation/program_file.h"
#include "numbers/number_text.h"
#include "runtime/decimal_separator.h"
#include "tests/dialog_clocks.h"
#include "tests/directory_listing.h"
#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/held_run.h"
#include "tests/locale_guard.h"
#include "tests/picture_probe.h"
#include "tests/progress_dialog_poll.h"
#include "tests/progress_dialog_watcher.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/window_controls.h"
#include "window/message_boxes.h"
#include "window/pass_colors.h"
#include "window/spoken_note.h"

namespace korvane {
namespace {

// What the window last gave screen readers to speak.
QString Spoken(const QWidget &window) {
  for (QWidget *child : window.findChildren<QWidget *>()) {
    if (const auto *note = dynamic_cast<const SpokenNote *>(child))
      return note->accessibleName();
  }
  return {};
}

using testing::CountColor;
using testing::OnlyLabel;
using testing::ReadFile;
using testing::RecordingMessages;
using testing::ScratchDirectory;

using testing::Blue;
using testing::Green;
using testing::Red;
const std::string MissingData = "Hiányzó adatok!";

using testing::FixedSeed;

// The passes a program runs.
int PassesIn(const std::string &file) {
  int passes = 0;
  for (std::size_t at = 0; (at = file.find(ProgramFile::PassStartLine, at)) != std::string::npos;
       ++at)
    ++passes;
  return passes;
}

// Sets the decimal separator before the window, which writes its default
// texts with it, is made.
struct SeparatorBeforeTheWindow {
  explicit SeparatorBeforeTheWindow(char separator) { SetDecimalSeparator(separator); }
};

class MainWindowTest : public ::testing::Test {
protected:
  const QImage *Picture(int image) const {
    return Form.Pictures().Picture(static_cast<PlaneView>(image - 1));
  }
  std::array<QImage, 4> Pictures() const {
    return {*Picture(1), *Picture(2), *Picture(3), *Picture(4)};
  }
  void Press() { QTest::mouseClick(Controls.Button1, Qt::LeftButton); }

  SeparatorBeforeTheWindow Comma{','};
  ScratchDirectory Scratch;
  RecordingMessages Messages;
  TForm1 Form{Messages};
  testing::WindowControls Controls{Form};
};

TEST_F(MainWindowTest, StartsWithDefaultsTickedBoxesAndWhiteViews) {
  EXPECT_EQ(Controls.Edit3->text(), "30");
  EXPECT_EQ(Controls.Edit2->text(), "2");
  EXPECT_EQ(Controls.Edit1->text(), "2");
  EXPECT_EQ(Controls.Edit4->text(), "1");
  EXPECT_EQ(Controls.Edit5->text(), "0,5");
  const GenerationParameters &record = Form.Record();
  EXPECT_EQ(record.RadiusText, "30");
  EXPECT_EQ(record.MaxDeviationText, "2");
  EXPECT_EQ(record.MaxAngleStepText, "2");
  EXPECT_EQ(record.RevolutionsText, "1");
  EXPECT_EQ(record.ZFactorText, "0,5");
  EXPECT_EQ(record.PlaneEnabled, (PlaneFlags{true, true, true}));
  for (QCheckBox *box : {Controls.CheckBox1, Controls.CheckBox2, Controls.CheckBox3})
    EXPECT_TRUE(box->isChecked());
  for (int image = 1; image <= 4; ++image) {
    ASSERT_NE(Picture(image), nullptr);
    EXPECT_EQ(CountColor(*Picture(image), Qt::white), 226 * 226);
  }
}

TEST_F(MainWindowTest, WindowFrameAndPlace) {
  EXPECT_EQ(Form.windowTitle(), "Korvane");
  EXPECT_EQ(Form.size(), QSize(751, 479));
  EXPECT_EQ(Form.minimumSize(), Form.maximumSize());
  EXPECT_EQ(Form.pos(), QPoint(113, 171));
  EXPECT_FALSE(Form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(Form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(Form.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
  const struct {
    QWidget *Control;
    QRect Geometry;
    QString Text;
  } rows[] = {
      {Controls.Label1, {8, 16, 71, 20}, "Rádiusz:"},
      {Controls.Label2, {8, 48, 102, 20}, "Max. kitérés:"},
      {Controls.Label3, {8, 80, 175, 20}, "Max.szög növekmény:"},
      {Controls.Label4, {8, 112, 162, 20}, "Körüljárások száma:"},
      {Controls.Label5, {8, 144, 75, 20}, "Z szorzó:"},
      {Controls.Label6, {72, 184, 31, 20}, "X-Y"},
      {Controls.Label8, {124, 184, 30, 20}, "Y-Z"},
      {Controls.Label7, {176, 184, 30, 20}, "X-Z"},
      {Controls.Edit3, {192, 16, 73, 21}, ""},
      {Controls.Edit2, {192, 48, 73, 21}, ""},
      {Controls.Edit1, {192, 80, 73, 21}, ""},
      {Controls.Edit4, {192, 112, 73, 21}, ""},
      {Controls.Edit5, {192, 144, 73, 21}, ""},
      {Controls.CheckBox1, {80, 208, 17, 17}, ""},
      {Controls.CheckBox2, {132, 208, 17, 17}, ""},
      {Controls.CheckBox3, {184, 208, 17, 17}, ""},
      {Controls.Button1, {48, 300, 177, 41}, "G kód készítés"},
      {Controls.Image2, {282, 8, 226, 226}, ""},
      {Controls.Image3, {520, 8, 226, 226}, ""},
      {Controls.Image4, {282, 248, 226, 226}, ""},
      {Controls.Image1, {520, 248, 226, 226}, ""},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(row.Control->geometry(), row.Geometry) << row.Text.toStdString();
    if (auto *label = qobject_cast<QLabel *>(row.Control)) {
      EXPECT_EQ(label->text(), row.Text);
      EXPECT_TRUE(label->font().bold());
      EXPECT_EQ(label->font().pixelSize(), 16);
    }
  }
  EXPECT_EQ(Controls.Button1->text(), rows[16].Text);
  EXPECT_TRUE(Controls.Button1->font().bold());
  EXPECT_EQ(Controls.Button1->font().pixelSize(), 21);
}

struct AccessibleRow {
  QWidget *Control;
  QLabel *Caption;
  QString Name;
  QString Description;
};

std::vector<AccessibleRow> AccessibleRows(const TForm1 &form) {
  const testing::WindowControls controls(form);
  return {
      {controls.Edit3, controls.Label1, "Rádiusz", ""},
      {controls.Edit2, controls.Label2, "Max. kitérés", ""},
      {controls.Edit1, controls.Label3, "Max.szög növekmény", ""},
      {controls.Edit4, controls.Label4, "Körüljárások száma", ""},
      {controls.Edit5, controls.Label5, "Z szorzó", ""},
      {controls.CheckBox1, controls.Label6, "X-Y", ""},
      {controls.CheckBox2, controls.Label8, "Y-Z", ""},
      {controls.CheckBox3, controls.Label7, "X-Z", ""},
      {controls.Image2, nullptr, "X-Y nézet", "Az X-Y menet pályája a saját síkjában"},
      {controls.Image3, nullptr, "Y-Z nézet", "Az Y-Z menet pályája a saját síkjában"},
      {controls.Image4, nullptr, "X-Z nézet", "Az X-Z menet pályája a saját síkjában"},
      {controls.Image1, nullptr, "Együttes X-Y nézet",
       "Mindhárom menet pályája felülről, a gép X és Y koordinátáival"},
  };
}

TEST_F(MainWindowTest, ScreenReadersHearEveryFieldBoxAndViewByName) {
  for (const AccessibleRow &row : AccessibleRows(Form)) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(row.Control);
    ASSERT_NE(accessible, nullptr) << row.Name.toStdString();
    EXPECT_EQ(accessible->text(QAccessible::Name), row.Name);
    EXPECT_EQ(accessible->text(QAccessible::Description), row.Description);
    if (row.Caption != nullptr) {
      EXPECT_EQ(row.Caption->buddy(), row.Control) << row.Name.toStdString();
    }
  }
}

// The names are for screen readers only: without them the window looks the
// same, pixel for pixel.
TEST_F(MainWindowTest, NamesForScreenReadersChangeNoPixel) {
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  const QImage named = Form.grab().toImage();
  for (const AccessibleRow &row : AccessibleRows(Form)) {
    row.Control->setAccessibleName({});
    row.Control->setAccessibleDescription({});
    if (row.Caption != nullptr)
      row.Caption->setBuddy(nullptr);
  }
  EXPECT_EQ(Form.grab().toImage(), named);
}

TEST_F(MainWindowTest, FocusStartsInEdit1SelectedAndTabFollowsTheOrder) {
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  EXPECT_EQ(QApplication::focusWidget(), Controls.Edit1);
  EXPECT_EQ(Controls.Edit1->selectedText(), "2");
  const QWidget *expected[] = {Controls.Edit2,     Controls.Edit3,     Controls.Edit4,
                               Controls.Edit5,     Controls.Button1,   Controls.CheckBox1,
                               Controls.CheckBox2, Controls.CheckBox3, Controls.Edit1};
  for (const QWidget *next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
}

TEST_F(MainWindowTest, EveryChangeOfAFieldReachesTheRecord) {
  Controls.Edit3->clear();
  EXPECT_EQ(Form.Record().RadiusText, "");
  const std::string typed = "12,5";
  for (std::size_t i = 0; i < typed.size(); ++i) {
    QTest::keyClick(Controls.Edit3, typed[i]);
    EXPECT_EQ(Form.Record().RadiusText, typed.substr(0, i + 1));
  }
  QTest::keyClick(Controls.Edit3, Qt::Key_Backspace);
  EXPECT_EQ(Form.Record().RadiusText, "12,");
  QApplication::clipboard()->setText(" 7");
  Controls.Edit5->selectAll();
  Controls.Edit5->paste();
  EXPECT_EQ(Form.Record().ZFactorText, " 7");
  Controls.Edit5->selectAll();
  Controls.Edit5->cut();
  EXPECT_EQ(Form.Record().ZFactorText, "");
  Controls.Edit1->setText("0,75");
  EXPECT_EQ(Form.Record().MaxAngleStepText, "0,75");
  Controls.Edit2->setText("é");
  EXPECT_EQ(Form.Record().MaxDeviationText, "é");
  Controls.Edit4->setText("3");
  EXPECT_EQ(Form.Record().RevolutionsText, "3");
}

TEST_F(MainWindowTest, SettingTheSameTextRaisesNoChange) {
  QSignalSpy changes(Controls.Edit3, &QLineEdit::textChanged);
  Controls.Edit3->setText("30");
  EXPECT_EQ(changes.count(), 0);
  Controls.Edit3->setText("31");
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(MainWindowTest, EveryClickOrSpaceInvertsTheFlagOnce) {
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  QTest::mouseClick(Controls.CheckBox2, Qt::LeftButton);
  EXPECT_EQ(Form.Record().PlaneEnabled, (PlaneFlags{true, false, true}));
  Controls.CheckBox2->setFocus();
  QTest::keyClick(Controls.CheckBox2, Qt::Key_Space);
  EXPECT_EQ(Form.Record().PlaneEnabled, (PlaneFlags{true, true, true}));
  QTest::mouseClick(Controls.CheckBox1, Qt::LeftButton);
  QTest::mouseClick(Controls.CheckBox3, Qt::LeftButton);
  EXPECT_EQ(Form.Record().PlaneEnabled, (PlaneFlags{false, true, false}));
  EXPECT_FALSE(Controls.CheckBox1->isChecked());
}

// The window after a run of a fixed seed is kept as a picture, which
// The points heard are written with their thousands apart and nothing in
// front: a count of three or six digits too ("351 pont", "105 402 pont").
TEST_F(MainWindowTest, SpokenCountsGroupTheirThousands) {
  Form.SetSurroundings({FixedSeed});
  Controls.CheckBox2->setChecked(false);
  Controls.CheckBox3->setChecked(false);
  const QRegularExpression heard(", (\\d{1,3}(?: \\d{3})*) pont; Mag: ");
  for (const char *revolutions : {"1", "300"}) {
    Controls.Edit4->setText(revolutions);
    Press();
    const std::string file = ReadFile(ProgramFile::FileName);
    std::size_t points = 0;
    for (std::size_t at = 0; at != std::string::npos; at = file.find("\nX", at + 1))
      points += file.compare(at, 2, "\nX") == 0 ? 1 : 0;
    const QRegularExpressionMatch count = heard.match(Spoken(Form));
    ASSERT_TRUE(count.hasMatch()) << Spoken(Form).toStdString();
    EXPECT_EQ(count.captured(1).remove(' ').toULongLong(), points) << revolutions;
  }
}

// tests/windows-same-pixels compares between the Linux and Windows builds.
TEST_F(MainWindowTest, PressDrawsAllFourViewsAndWritesTheFile) {
  Form.SetSurroundings({FixedSeed});
  Press();
  EXPECT_TRUE(Messages.Errors.empty());
  EXPECT_GT(CountColor(*Picture(1), Blue), 100);
  EXPECT_GT(CountColor(*Picture(1), Red), 100);
  EXPECT_GT(CountColor(*Picture(1), Green), 100);
  EXPECT_GT(CountColor(*Picture(2), Blue), 100);
  EXPECT_GT(CountColor(*Picture(3), Red), 100);
  EXPECT_GT(CountColor(*Picture(4), Green), 100);
  const std::string file = ReadFile(ProgramFile::FileName);
  EXPECT_EQ(file.substr(file.size() - 5), "M30\r\n");
  // The figures after the points are checked against the file in
  // CommandLineTest.WindowTellsTheSeedAndTheFiguresOfItsRun.
  EXPECT_TRUE(Spoken(Form).startsWith("Kész: " + QDir::toNativeSeparators(QDir::current().absoluteFilePath("quelm.tap")) +
                                      ", 26,4 kB, 1 054 pont; Mag: " + QString::number(FixedSeed) +
                                      " "))
      << Spoken(Form).toStdString();
  QImage shot = Form.grab().toImage();
  EXPECT_EQ(shot.size(), QSize(751, 479));
  EXPECT_EQ(shot.copy(520, 248, 226, 226), *Picture(1));
  EXPECT_EQ(shot.copy(282, 8, 226, 226), *Picture(2));
  shot.save(KORVANE_SCREENSHOT);
}

TEST_F(MainWindowTest, MissingDataLeavesViewsAndFileAsTheyWere) {
  Press();
  const std::string file = ReadFile(ProgramFile::FileName);
  const std::array<QImage, 4> drawn = Pictures();
  Controls.Edit4->clear();
  Press();
  ASSERT_EQ(Messages.Information, std::vector<std::string>{MissingData});
  EXPECT_EQ(Pictures(), drawn);
  EXPECT_EQ(ReadFile(ProgramFile::FileName), file);

  Controls.Edit4->setText("1");
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  for (QCheckBox *box : {Controls.CheckBox1, Controls.CheckBox2, Controls.CheckBox3})
    QTest::mouseClick(box, Qt::LeftButton);
  Press();
  EXPECT_EQ(Messages.Information.size(), 2u);
  EXPECT_EQ(Pictures(), drawn);

  QTest::mouseClick(Controls.CheckBox3, Qt::LeftButton);
  Press();
  EXPECT_EQ(Messages.Information.size(), 2u);
  EXPECT_EQ(CountColor(*Picture(1), Blue), 0);
  EXPECT_GT(CountColor(*Picture(4), Green), 100);
  if (testing::LettersDrawnAsBoxes())
    GTEST_SKIP() << "this platform draws the labels' letters as boxes";
  EXPECT_TRUE(OnlyLabel(*Picture(2)));
  EXPECT_TRUE(OnlyLabel(*Picture(3)));
}

// After an error about one field's value the focus goes to that field, its
// text selected; after an error of no one field it stays where it was.
TEST_F(MainWindowTest, ErrorOfAFieldsValueFocusesTheField) {
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  const struct {
    QLineEdit *Edit;
    const char *Text;
    QWidget *Focused;
  } rows[] = {
      {Controls.Edit3, "x", Controls.Edit3},     {Controls.Edit2, "-1", Controls.Edit2},
      {Controls.Edit1, "0", Controls.Edit1},     {Controls.Edit4, "1,5x", Controls.Edit4},
      {Controls.Edit5, "1E400", Controls.Edit5}, {Controls.Edit3, "-2", Controls.Button1},
  };
  for (const auto &row : rows) {
    const QString before = row.Edit->text();
    row.Edit->setText(row.Text);
    if (row.Focused == Controls.Button1)
      Controls.Edit2->setText("2");
    Controls.Button1->setFocus();
    Press();
    EXPECT_EQ(QApplication::focusWidget(), row.Focused) << row.Text;
    if (row.Focused == row.Edit) {
      EXPECT_EQ(row.Edit->selectedText(), row.Text);
    }
    row.Edit->setText(before);
  }
  EXPECT_EQ(Messages.Errors.size(), std::size(rows));
}

// Under a point locale the window still starts with "0,5", the text it
// always starts with, and a press refuses it and empties the views; the
// factor typed with a point runs.
TEST(MainWindowPointLocale, DefaultZFactorIsRefusedAndAPointRuns) {
  const SeparatorBeforeTheWindow point('.');
  const ScratchDirectory scratch;
  RecordingMessages messages;
  TForm1 form(messages);
  const testing::WindowControls controls(form);
  EXPECT_EQ(controls.Edit5->text(), "0,5");
  EXPECT_EQ(form.Record().ZFactorText, "0,5");
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  ASSERT_EQ(messages.Errors,
            std::vector<std::string>{"'0,5' is not a valid floating point value."});
  for (const PlaneView view : AllPlaneViews)
    EXPECT_EQ(form.Pictures().Picture(view), nullptr);
  EXPECT_FALSE(std::filesystem::exists(ProgramFile::FileName));

  controls.Edit5->setText("0.5");
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  EXPECT_EQ(messages.Errors.size(), 1u);
  EXPECT_NE(form.Pictures().Picture(CombinedView), nullptr);
  EXPECT_NE(ReadFile(ProgramFile::FileName).find("(Z szorz\xF3:0.5)"), std::string::npos);
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
  bool eventFilter(QObject *, QEvent *event) override {
    Paints += event->type() == QEvent::Paint;
    return false;
  }
  int Paints = 0;
};

// Stands for a modal error box: runs the event loop while it is "up" and
// notes whether the views repainted meanwhile.
class RepaintWatchingMessages : public RecordingMessages {
public:
  explicit RepaintWatchingMessages(PaintCounter &counter) : Counter(counter) {}
  void ShowError(const std::string &text) override {
    const int before = Counter.Paints;
    QApplication::processEvents();
    RepaintedWhileShown = Counter.Paints > before;
    RecordingMessages::ShowError(text);
  }
  PaintCounter &Counter;
  bool RepaintedWhileShown = false;
};

TEST(MainWindowErrors, ViewsRepaintWhileTheErrorBoxIsUp) {
  ScratchDirectory scratch;
  SetDecimalSeparator(',');
  PaintCounter counter;
  RepaintWatchingMessages messages(counter);
  TForm1 form(messages);
  const testing::WindowControls controls(form);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QApplication::processEvents();
  controls.Image1->installEventFilter(&counter);
  controls.Edit3->setText("x");
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  ASSERT_EQ(messages.Errors.size(), 1u);
  EXPECT_TRUE(messages.RepaintedWhileShown);
  EXPECT_EQ(form.Pictures().Picture(CombinedView), nullptr);
}

TEST_F(MainWindowTest, LocaleChangeReadsTheSeparatorAgain) {
  testing::LocaleGuard guard;
  if (!guard.UseProcessLocale("hu_HU.UTF-8"))
    GTEST_SKIP() << "hu_HU.UTF-8 is not installed";
  SetDecimalSeparator('.');
  QEvent change(QEvent::LocaleChange);
  QApplication::sendEvent(&Form, &change);
  EXPECT_EQ(DecimalSeparator(), ',');
}

// Under a locale whose decimal point is two bytes the separator is the
// point, and the process locale, set as the application sets it, changes no
// number: the window's file equals the one a run under "C" writes.
TEST_F(MainWindowTest, RunUnderAMultiByteDecimalPointWritesTheSameFile) {
  testing::LocaleGuard guard;
  ASSERT_TRUE(guard.UseProcessLocale("C"));
  SetDecimalSeparator('.');
  const GenerationParameters parameters{"30", "2", "2", "1", "1E20", {true, true, true}};
  Generate(parameters, nullptr, Messages, {FixedSeed});
  const std::string underC = ReadFile(ProgramFile::FileName);
  ASSERT_TRUE(guard.UseProcessLocale("ps_AF.UTF-8")) << "scripts/korvane test installs it";
  QEvent change(QEvent::LocaleChange);
  QApplication::sendEvent(&Form, &change);
  ASSERT_EQ(DecimalSeparator(), '.');
  Form.SetSurroundings({FixedSeed});
  Controls.Edit5->setText("1E20");
  Press();
  ASSERT_TRUE(Messages.Errors.empty());
  const std::string file = ReadFile(ProgramFile::FileName);
  EXPECT_NE(file.find("(Z szorz\xF3:1E20)\r\n"), std::string::npos);
  EXPECT_NE(file.find("E20\r\n"), std::string::npos);
  EXPECT_EQ(file, underC);
}

using testing::ProgressDialogWatcher;

TEST_F(MainWindowTest, ShortRunNeverShowsProgress) {
  ProgressDialogWatcher watcher;
  Form.SetProgressClock(testing::StandingClock);
  Press();
  EXPECT_TRUE(Messages.Errors.empty());
  EXPECT_EQ(watcher.Shown, 0);
  EXPECT_TRUE(Form.findChildren<QProgressDialog *>().empty());
}

using testing::Unlimited;

// What the progress dialog showed when the test pressed "Mégse", and whether
// the window took a key meanwhile.
struct CancelledDialog {
  QString Label;
  QString Button;
  int Value = -1;
  int Maximum = -1;
  QString RadiusAfterKey;
};

constexpr const char *Previous = "(previous program)\r\nM30\r\n";

TEST_F(MainWindowTest, LongRunShowsProgressAndStopsAtOnceOnCancel) {
  Form.SetProgressClock(testing::RacingClock);
  Form.SetSurroundings({std::nullopt, Unlimited});
  Controls.Edit4->setText("100000");
  testing::WriteFile(ProgramFile::FileName, Previous);
  ProgressDialogWatcher watcher;
  CancelledDialog seen;
  testing::WhileTheDialogIsUp poll([&](QProgressDialog *dialog) {
    seen.Label = dialog->labelText();
    seen.Button = dialog->findChild<QPushButton *>()->text();
    seen.Value = dialog->value();
    seen.Maximum = dialog->maximum();
    QTest::keyClick(Controls.Edit3, Qt::Key_5);
    seen.RadiusAfterKey = Controls.Edit3->text();
    dialog->findChild<QPushButton *>()->click();
    return true;
  });
  Press();
  EXPECT_EQ(watcher.Shown, 1);
  EXPECT_EQ(seen.Label, "G kód készítése folyamatban…");
  EXPECT_EQ(seen.Button, "Mégse");
  EXPECT_EQ(seen.RadiusAfterKey, "30");
  EXPECT_GE(seen.Value, 0);
  EXPECT_LT(seen.Value, seen.Maximum / 3);
  EXPECT_TRUE(Messages.Errors.empty());
  EXPECT_EQ(testing::ListDirectory(),
            (testing::DirectoryListing{{ProgramFile::FileName, Previous}}));
  EXPECT_EQ(Spoken(Form).toStdString(),
            ("Megszakítva: " + QDir::toNativeSeparators(QDir::current().absoluteFilePath("quelm.tap")) + " maradt a régi")
                .toStdString());
  EXPECT_GT(CountColor(*Picture(1), Blue), 100);
}

// A run stopped where there was no file says that none was made.
TEST_F(MainWindowTest, StoppedRunWithoutAnOldFileSaysNoneWasMade) {
  Form.SetProgressClock(testing::RacingClock);
  Form.SetSurroundings({std::nullopt, Unlimited});
  Controls.Edit4->setText("100000");
  testing::WhileTheDialogIsUp poll([&](QProgressDialog *dialog) {
    dialog->findChild<QPushButton *>()->click();
    return true;
  });
  Press();
  EXPECT_TRUE(testing::ListDirectory().empty());
  EXPECT_EQ(Spoken(Form).toStdString(),
            ("Megszakítva: " + QDir::toNativeSeparators(QDir::current().absoluteFilePath("quelm.tap")) + " nem készült el")
                .toStdString());
}

TEST_F(MainWindowTest, ClosingTheWindowDuringARunStopsItAndCloses) {
  Form.SetProgressClock(testing::RacingClock);
  Form.SetSurroundings({std::nullopt, Unlimited});
  Controls.Edit4->setText("100000");
  testing::WriteFile(ProgramFile::FileName, Previous);
  Form.show();
  bool stillOpenWhenAsked = false;
  testing::WhileTheDialogIsUp poll([&](QProgressDialog *dialog) {
    EXPECT_FALSE(dialog->isModal());
    stillOpenWhenAsked = !Form.close() && Form.isVisible();
    return true;
  });
  Press();
  EXPECT_TRUE(stillOpenWhenAsked);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_TRUE(Messages.Errors.empty());
  EXPECT_EQ(testing::ListDirectory(),
            (testing::DirectoryListing{{ProgramFile::FileName, Previous}}));
}

// A press through the accessibility interface (what a screen reader or a
// switch does) during a run starts nothing: the run ends with the file and
// views of the record as it was when it started, though a box was also
// cleared meanwhile.
TEST_F(MainWindowTest, AccessibilityPressDuringARunStartsNothing) {
  Form.SetProgressClock(testing::RacingClock);
  testing::HeldRun held;
  Form.SetSurroundings({FixedSeed, Unlimited, &held});
  Controls.Edit4->setText("200");
  const GenerationParameters atStart = Form.Record();
  // The spy hears the mouse's press only once its run has ended.
  QSignalSpy presses(Controls.Button1, &QPushButton::clicked);
  bool acted = false;
  bool pressedDuringTheRun = false;
  testing::WhileTheDialogIsUp poll([&](QProgressDialog *) {
    if (!acted) {
      QAccessible::queryAccessibleInterface(Controls.Button1)
          ->actionInterface()
          ->doAction(QAccessibleActionInterface::pressAction());
      QAccessible::queryAccessibleInterface(Controls.CheckBox2)
          ->actionInterface()
          ->doAction(QAccessibleActionInterface::toggleAction());
      acted = true;
    }
    pressedDuringTheRun = presses.count() == 1;
    if (pressedDuringTheRun)
      held.Release();
    return pressedDuringTheRun;
  });
  Press();
  ASSERT_TRUE(pressedDuringTheRun);
  EXPECT_TRUE(Messages.Errors.empty());
  EXPECT_EQ(Form.Record().PlaneEnabled, (PlaneFlags{true, false, true}));
  PlaneViews alone(PassColors);
  Generate(atStart, &alone, Messages, {FixedSeed, Unlimited, nullptr, "alone.tap"});
  EXPECT_EQ(ReadFile(ProgramFile::FileName), ReadFile("alone.tap"));
  for (const PlaneView view : AllPlaneViews)
    EXPECT_EQ(*Form.Pictures().Picture(view), *alone.Picture(view)) << view;
}

// A box toggled through the accessibility interface, which raises no click,
// changes the record and so what the run writes.
TEST_F(MainWindowTest, AccessibilityToggleOfABoxChangesTheRun) {
  Form.SetSurroundings({FixedSeed});
  const struct {
    QCheckBox *Box;
    Plane Pass;
    QColor Color;
  } boxes[] = {{Controls.CheckBox1, PlaneXY, Blue},
               {Controls.CheckBox2, PlaneYZ, Red},
               {Controls.CheckBox3, PlaneXZ, Green}};
  for (const auto &row : boxes) {
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(row.Box)->actionInterface();
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(row.Box->isChecked());
    PlaneFlags expected{true, true, true};
    expected[row.Pass] = false;
    EXPECT_EQ(Form.Record().PlaneEnabled, expected);
    Press();
    const std::string file = ReadFile(ProgramFile::FileName);
    EXPECT_EQ(PassesIn(file), 2) << row.Pass;
    EXPECT_EQ(CountColor(*Picture(2 + row.Pass), row.Color), 0) << row.Pass;
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(Form.Record().PlaneEnabled, (PlaneFlags{true, true, true}));
  }
}

// Linux's boxes are Qt's; Windows shows the system's own, which
// windows_window_boxes_test reads through the system's window functions.
#ifndef _WIN32
// Reads the modal box that is up, then presses its OK button.
struct ShownBox {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
  bool OkIsDefaultAndEscape = false;
  QRect Geometry;
};

ShownBox ShowAndRead(void (MessageBoxes::*show)(const std::string &), const std::string &text) {
  ShownBox shown;
  MessageBoxes boxes("korvane");
  QTimer::singleShot(0, [&shown] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box == nullptr)
      return;
    shown.Title = box->windowTitle();
    shown.Text = box->text();
    shown.Geometry = box->geometry();
    shown.Icon = box->icon();
    for (QAbstractButton *button : box->buttons())
      shown.Buttons << button->text();
    shown.OkIsDefaultAndEscape = box->defaultButton() == box->buttons().value(0) &&
                                 box->escapeButton() == box->buttons().value(0);
    box->buttons().value(0)->click();
  });
  (boxes.*show)(text);
  return shown;
}

TEST(MessageBoxes, InformationAndErrorBoxes) {
  const ShownBox information = ShowAndRead(&MessageBoxes::ShowInformation, MissingData);
  EXPECT_EQ(information.Title, "korvane");
  EXPECT_EQ(information.Text, QString::fromStdString(MissingData));
  EXPECT_EQ(information.Icon, QMessageBox::NoIcon);
  EXPECT_EQ(information.Buttons, QStringList{"OK"});
  EXPECT_TRUE(information.OkIsDefaultAndEscape);
  const ShownBox error = ShowAndRead(&MessageBoxes::ShowError, "Disk full.");
  EXPECT_EQ(error.Icon, QMessageBox::Critical);
  EXPECT_EQ(error.Text, "Disk full.");
  EXPECT_EQ(error.Buttons, QStringList{"OK"});
}

// Long texts wrap, even without a blank, and the box is centered on the
// screen with its final size; the longest text a field can hold still fits.
TEST(MessageBoxes, LongTextsFitAndStayCentered) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (const int length : {20, 400, 32767}) {
    const std::string text =
        "'" + std::string(length, '7') + "' is not a valid floating point value.";
    const ShownBox shown = ShowAndRead(&MessageBoxes::ShowError, text);
    EXPECT_TRUE(screen.contains(shown.Geometry)) << length;
    EXPECT_LE((shown.Geometry.center() - screen.center()).manhattanLength(), 2) << length;
    if (length <= 400) {
      QString visible = shown.Text;
      EXPECT_EQ(visible.remove(QChar(0x200B)).toStdString(), text);
    }
  }
}

#endif

} // namespace
} // namespace korvane
