// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/directory_listing.h"
#include "tests/locale_guard.h"
#include "tests/picture_probe.h"
#include "tests/progress_dialog_poll.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "runtime/decimal_separator.h"
#include "numbers/number_text.h"
#include "generation/program_file.h"
#include "window/message_boxes.h"

namespace korvane {
namespace {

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

class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override { SetDecimalSeparator(','); }

  const QImage *Picture(int image) const {
    return Form.Views.Picture(static_cast<PlaneView>(image - 1));
  }
  std::array<QImage, 4> Pictures() const {
    return {*Picture(1), *Picture(2), *Picture(3), *Picture(4)};
  }
  void Press() { QTest::mouseClick(Form.Button1, Qt::LeftButton); }

  ScratchDirectory Scratch;
  RecordingMessages Messages;
  TForm1 Form{Messages};
};

TEST_F(MainWindowTest, StartsWithDefaultsTickedBoxesAndWhiteViews) {
  EXPECT_EQ(Form.Edit3->text(), "30");
  EXPECT_EQ(Form.Edit2->text(), "2");
  EXPECT_EQ(Form.Edit1->text(), "2");
  EXPECT_EQ(Form.Edit4->text(), "1");
  EXPECT_EQ(Form.Edit5->text(), "0,5");
  const GenerationParameters &record = Form.Parameters;
  EXPECT_EQ(record.RadiusText, "30");
  EXPECT_EQ(record.MaxDeviationText, "2");
  EXPECT_EQ(record.MaxAngleStepText, "2");
  EXPECT_EQ(record.RevolutionsText, "1");
  EXPECT_EQ(record.ZFactorText, "0,5");
  EXPECT_EQ(record.PlaneEnabled, (PlaneFlags{true, true, true}));
  for (QCheckBox *box : {Form.CheckBox1, Form.CheckBox2, Form.CheckBox3})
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
      {Form.Label1, {8, 16, 71, 20}, "Rádiusz:"},
      {Form.Label2, {8, 48, 102, 20}, "Max. kitérés:"},
      {Form.Label3, {8, 80, 175, 20}, "Max.szög növekmény:"},
      {Form.Label4, {8, 112, 162, 20}, "Körüljárások száma:"},
      {Form.Label5, {8, 144, 75, 20}, "Z szorzó:"},
      {Form.Label6, {72, 184, 31, 20}, "X-Y"},
      {Form.Label8, {124, 184, 30, 20}, "Y-Z"},
      {Form.Label7, {176, 184, 30, 20}, "X-Z"},
      {Form.Edit3, {192, 16, 73, 21}, ""},
      {Form.Edit2, {192, 48, 73, 21}, ""},
      {Form.Edit1, {192, 80, 73, 21}, ""},
      {Form.Edit4, {192, 112, 73, 21}, ""},
      {Form.Edit5, {192, 144, 73, 21}, ""},
      {Form.CheckBox1, {80, 208, 17, 17}, ""},
      {Form.CheckBox2, {132, 208, 17, 17}, ""},
      {Form.CheckBox3, {184, 208, 17, 17}, ""},
      {Form.Button1, {48, 300, 177, 41}, "G kód készítés"},
      {Form.Image2, {282, 8, 226, 226}, ""},
      {Form.Image3, {520, 8, 226, 226}, ""},
      {Form.Image4, {282, 248, 226, 226}, ""},
      {Form.Image1, {520, 248, 226, 226}, ""},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(row.Control->geometry(), row.Geometry) << row.Text.toStdString();
    if (auto *label = qobject_cast<QLabel *>(row.Control)) {
      EXPECT_EQ(label->text(), row.Text);
      EXPECT_TRUE(label->font().bold());
      EXPECT_EQ(label->font().pixelSize(), 16);
    }
  }
  EXPECT_EQ(Form.Button1->text(), rows[16].Text);
  EXPECT_TRUE(Form.Button1->font().bold());
  EXPECT_EQ(Form.Button1->font().pixelSize(), 21);
}

struct AccessibleRow {
  QWidget *Control;
  QLabel *Caption;
  QString Name;
  QString Description;
};

std::vector<AccessibleRow> AccessibleRows(const TForm1 &form) {
  return {
      {form.Edit3, form.Label1, "Rádiusz", ""},
      {form.Edit2, form.Label2, "Max. kitérés", ""},
      {form.Edit1, form.Label3, "Max.szög növekmény", ""},
      {form.Edit4, form.Label4, "Körüljárások száma", ""},
      {form.Edit5, form.Label5, "Z szorzó", ""},
      {form.CheckBox1, form.Label6, "X-Y", ""},
      {form.CheckBox2, form.Label8, "Y-Z", ""},
      {form.CheckBox3, form.Label7, "X-Z", ""},
      {form.Image2, nullptr, "X-Y nézet", "Az X-Y menet pályája a saját síkjában"},
      {form.Image3, nullptr, "Y-Z nézet", "Az Y-Z menet pályája a saját síkjában"},
      {form.Image4, nullptr, "X-Z nézet", "Az X-Z menet pályája a saját síkjában"},
      {form.Image1, nullptr, "Együttes X-Y nézet",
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
  EXPECT_EQ(QApplication::focusWidget(), Form.Edit1);
  EXPECT_EQ(Form.Edit1->selectedText(), "2");
  const QWidget *expected[] = {Form.Edit2,     Form.Edit3,     Form.Edit4,
                               Form.Edit5,     Form.Button1,   Form.CheckBox1,
                               Form.CheckBox2, Form.CheckBox3, Form.Edit1};
  for (const QWidget *next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
}

TEST_F(MainWindowTest, EveryChangeOfAFieldReachesTheRecord) {
  Form.Edit3->clear();
  EXPECT_EQ(Form.Parameters.RadiusText, "");
  const std::string typed = "12,5";
  for (std::size_t i = 0; i < typed.size(); ++i) {
    QTest::keyClick(Form.Edit3, typed[i]);
    EXPECT_EQ(Form.Parameters.RadiusText, typed.substr(0, i + 1));
  }
  QTest::keyClick(Form.Edit3, Qt::Key_Backspace);
  EXPECT_EQ(Form.Parameters.RadiusText, "12,");
  QApplication::clipboard()->setText(" 7");
  Form.Edit5->selectAll();
  Form.Edit5->paste();
  EXPECT_EQ(Form.Parameters.ZFactorText, " 7");
  Form.Edit5->selectAll();
  Form.Edit5->cut();
  EXPECT_EQ(Form.Parameters.ZFactorText, "");
  Form.Edit1->setText("0,75");
  EXPECT_EQ(Form.Parameters.MaxAngleStepText, "0,75");
  Form.Edit2->setText("é");
  EXPECT_EQ(Form.Parameters.MaxDeviationText, "é");
  Form.Edit4->setText("3");
  EXPECT_EQ(Form.Parameters.RevolutionsText, "3");
}

TEST_F(MainWindowTest, SettingTheSameTextRaisesNoChange) {
  QSignalSpy changes(Form.Edit3, &QLineEdit::textChanged);
  Form.Edit3->setText("30");
  EXPECT_EQ(changes.count(), 0);
  Form.Edit3->setText("31");
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(MainWindowTest, EveryClickOrSpaceInvertsTheFlagOnce) {
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  QTest::mouseClick(Form.CheckBox2, Qt::LeftButton);
  EXPECT_EQ(Form.Parameters.PlaneEnabled, (PlaneFlags{true, false, true}));
  Form.CheckBox2->setFocus();
  QTest::keyClick(Form.CheckBox2, Qt::Key_Space);
  EXPECT_EQ(Form.Parameters.PlaneEnabled, (PlaneFlags{true, true, true}));
  QTest::mouseClick(Form.CheckBox1, Qt::LeftButton);
  QTest::mouseClick(Form.CheckBox3, Qt::LeftButton);
  EXPECT_EQ(Form.Parameters.PlaneEnabled, (PlaneFlags{false, true, false}));
  EXPECT_FALSE(Form.CheckBox1->isChecked());
}

TEST_F(MainWindowTest, PressDrawsAllFourViewsAndWritesTheFile) {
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
  Form.Edit4->clear();
  Press();
  ASSERT_EQ(Messages.Information, std::vector<std::string>{MissingData});
  EXPECT_EQ(Pictures(), drawn);
  EXPECT_EQ(ReadFile(ProgramFile::FileName), file);

  Form.Edit4->setText("1");
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  for (QCheckBox *box : {Form.CheckBox1, Form.CheckBox2, Form.CheckBox3})
    QTest::mouseClick(box, Qt::LeftButton);
  Press();
  EXPECT_EQ(Messages.Information.size(), 2u);
  EXPECT_EQ(Pictures(), drawn);

  QTest::mouseClick(Form.CheckBox3, Qt::LeftButton);
  Press();
  EXPECT_EQ(Messages.Information.size(), 2u);
  EXPECT_TRUE(OnlyLabel(*Picture(2)));
  EXPECT_TRUE(OnlyLabel(*Picture(3)));
  EXPECT_GT(CountColor(*Picture(4), Green), 100);
  EXPECT_EQ(CountColor(*Picture(1), Blue), 0);
}

TEST_F(MainWindowTest, PointLocaleRefusesTheDefaultZFactorAndEmptiesTheViews) {
  SetDecimalSeparator('.');
  Press();
  ASSERT_EQ(Messages.Errors,
            std::vector<std::string>{"'0,5' is not a valid floating point value."});
  for (int image = 1; image <= 4; ++image)
    EXPECT_EQ(Picture(image), nullptr);
  Form.Edit5->setText("0.5");
  Press();
  EXPECT_EQ(Messages.Errors.size(), 1u);
  EXPECT_NE(Picture(1), nullptr);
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
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QApplication::processEvents();
  form.Image1->installEventFilter(&counter);
  form.Edit3->setText("x");
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  ASSERT_EQ(messages.Errors.size(), 1u);
  EXPECT_TRUE(messages.RepaintedWhileShown);
  EXPECT_EQ(form.Views.Picture(CombinedView), nullptr);
}

TEST_F(MainWindowTest, LocaleChangeReadsTheSeparatorAgain) {
  testing::LocaleGuard guard;
  setenv("LC_ALL", "hu_HU.UTF-8", 1);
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
  Form.Surroundings.Clock = FixedSeed;
  Form.Edit5->setText("1E20");
  Press();
  ASSERT_TRUE(Messages.Errors.empty());
  const std::string file = ReadFile(ProgramFile::FileName);
  EXPECT_NE(file.find("(Z szorz\xF3:1E20)\r\n"), std::string::npos);
  EXPECT_NE(file.find("E20\r\n"), std::string::npos);
  EXPECT_EQ(file, underC);
}

// Reports every progress dialog that is shown.
class ProgressDialogWatcher : public QObject {
public:
  ProgressDialogWatcher() { QApplication::instance()->installEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    Shown += event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(watched) != nullptr;
    return false;
  }
  int Shown = 0;
};

TEST_F(MainWindowTest, ShortRunNeverShowsProgress) {
  ProgressDialogWatcher watcher;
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
  Form.Surroundings.FreeSpace = Unlimited;
  Form.Edit4->setText("100000");
  testing::WriteFile(ProgramFile::FileName, Previous);
  ProgressDialogWatcher watcher;
  CancelledDialog seen;
  testing::WhileTheDialogIsUp poll([&](QProgressDialog *dialog) {
    seen.Label = dialog->labelText();
    seen.Button = dialog->findChild<QPushButton *>()->text();
    seen.Value = dialog->value();
    seen.Maximum = dialog->maximum();
    QTest::keyClick(Form.Edit3, Qt::Key_5);
    seen.RadiusAfterKey = Form.Edit3->text();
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
  EXPECT_EQ(testing::ListDirectory(), (testing::DirectoryListing{{ProgramFile::FileName, Previous}}));
  EXPECT_GT(CountColor(*Picture(1), Blue), 100);
}

TEST_F(MainWindowTest, ClosingTheWindowDuringARunStopsItAndCloses) {
  Form.Surroundings.FreeSpace = Unlimited;
  Form.Edit4->setText("100000");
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
  EXPECT_EQ(testing::ListDirectory(), (testing::DirectoryListing{{ProgramFile::FileName, Previous}}));
}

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

} // namespace
} // namespace korvane
