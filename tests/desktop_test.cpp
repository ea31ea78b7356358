// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "runtime/decimal_separator.h"
#include "tests/dialog_clocks.h"
#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/picture_probe.h"
#include "tests/progress_dialog_poll.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "tests/window_controls.h"
#include "window/contrast.h"
#include "window/main_window.h"
#include "window/message_boxes.h"
#include "window/pass_colors.h"
#include "window/qt_texts.h"

namespace korvane {
namespace {

using testing::FixedSeed;

using testing::Unlimited;

class DesktopTest : public ::testing::Test {
protected:
  void SetUp() override { SetDecimalSeparator(','); }

  testing::ScratchDirectory Scratch;
  testing::RecordingMessages Messages;
};

// The contrast against a background color of the pixel of a picture's area
// that has the most, passes' lines left aside.
double MostContrast(const QImage &picture, const QRect &area, const QColor &background) {
  double most = 1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (const QColor color = picture.pixelColor(x, y);
          std::find(PassColors.begin(), PassColors.end(), color) == PassColors.end())
        most = std::max(most, ContrastRatio(color, background));
  return most;
}

QPalette DarkPalette() {
  QPalette dark(QColor(0x55, 0x55, 0x58), QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
  return dark;
}

// Under a dark theme the view labels, the button's caption and the field
// captions all reach the readable contrast against what is behind them.
TEST_F(DesktopTest, DarkThemeKeepsEveryTextReadable) {
  const QPalette previous = QApplication::palette();
  QApplication::setPalette(DarkPalette());
  {
    TForm1 form(Messages);
    const testing::WindowControls controls(form);
    form.SetSurroundings({FixedSeed});
    QTest::mouseClick(controls.Button1, Qt::LeftButton);
    ASSERT_TRUE(Messages.Errors.empty());
    for (const PlaneView view : AllPlaneViews) {
      const QImage &picture = *form.Pictures().Picture(view);
      const QRect corner = testing::LabelCorner;
      EXPECT_GE(MostContrast(picture, corner, Qt::white), ReadableContrast) << view;
    }
    const QImage button = controls.Button1->grab().toImage();
    const QColor face = controls.Button1->palette().color(QPalette::Button);
    EXPECT_GE(ContrastRatio(controls.Button1->palette().color(QPalette::ButtonText), face),
              ReadableContrast);
    EXPECT_GE(MostContrast(button, button.rect().adjusted(8, 8, -8, -8), face), ReadableContrast);
    const QImage caption = controls.Label1->grab().toImage();
    EXPECT_GE(MostContrast(caption, caption.rect(), form.palette().color(QPalette::Window)),
              ReadableContrast);
  }
  QApplication::setPalette(previous);
}

TEST_F(DesktopTest, LightThemeKeepsBlackTexts) {
  TForm1 form(Messages);
  const testing::WindowControls controls(form);
  EXPECT_EQ(controls.Button1->palette().color(QPalette::ButtonText), QColor(Qt::black));
  form.SetSurroundings({FixedSeed});
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  EXPECT_GT(
      testing::CountColor(form.Pictures().Picture(XYView)->copy(testing::LabelCorner), Qt::black),
      0);
}

// Each run shows its progress dialog, as any run does on a slow enough
// machine: the dialog takes the activation, and once it has gone the window
// has it back, its focus still on the button, so the next Enter runs again.
TEST_F(DesktopTest, EnterOnTheFocusedButtonRuns) {
  TForm1 form(Messages);
  const testing::WindowControls controls(form);
  form.SetProgressClock(testing::RacingClock);
  form.SetSurroundings({FixedSeed, Unlimited});
  controls.Edit4->setText("200");
  form.show();
  form.activateWindow();
  controls.Button1->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  for (const auto &[key, modifiers] :
       {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
    std::filesystem::remove(ProgramFile::FileName);
    bool dialogSeen = false;
    testing::WhileTheDialogIsUp poll([&](QProgressDialog *) { return dialogSeen = true; });
    QTest::keyClick(controls.Button1, key, modifiers);
    EXPECT_TRUE(dialogSeen) << key;
    EXPECT_TRUE(std::filesystem::exists(ProgramFile::FileName)) << key;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form)) << key;
    EXPECT_EQ(QApplication::focusWidget(), controls.Button1) << key;
  }
  EXPECT_TRUE(Messages.Errors.empty());
}

// A click on a plane's caption toggles its box once, and the record's flag
// follows; a press released off the caption, as on a button, toggles
// nothing.
TEST_F(DesktopTest, CaptionClickTogglesItsBoxOnce) {
  TForm1 form(Messages);
  const testing::WindowControls controls(form);
  const struct {
    QLabel *Caption;
    QCheckBox *Box;
    korvane::Plane Pass;
  } planes[] = {{controls.Label6, controls.CheckBox1, PlaneXY},
                {controls.Label8, controls.CheckBox2, PlaneYZ},
                {controls.Label7, controls.CheckBox3, PlaneXZ}};
  for (const auto &plane : planes) {
    QSignalSpy clicks(plane.Box, &QCheckBox::clicked);
    QTest::mouseClick(plane.Caption, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(plane.Box->isChecked());
    EXPECT_FALSE(form.Record().PlaneEnabled[plane.Pass]);
    QTest::mouseClick(plane.Caption, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(plane.Box->isChecked());
    EXPECT_TRUE(form.Record().PlaneEnabled[plane.Pass]);
    QTest::mousePress(plane.Caption, Qt::LeftButton);
    QTest::mouseRelease(plane.Caption, Qt::LeftButton, {},
                        QPoint(plane.Caption->width() + 5, plane.Caption->height() / 2));
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(form.Record().PlaneEnabled[plane.Pass]);
  }
}

// While the dialog is up the window on the screen shows the drawing so far;
// the bar is named, its label is read out on its own, and it counts
// percents.
TEST_F(DesktopTest, LongRunShowsItsDrawingAndANamedBar) {
  TForm1 form(Messages);
  const testing::WindowControls controls(form);
  form.SetProgressClock(testing::RacingClock);
  form.SetSurroundings({std::nullopt, Unlimited});
  controls.Edit4->setText("100000");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  int blueOnScreen = 0;
  QString barName;
  bool labelStandsAlone = false;
  int maximum = 0;
  int polls = 0;
  testing::WhileTheDialogIsUp poll([&](QProgressDialog *dialog) {
    auto *bar = dialog->findChild<QProgressBar *>();
    barName = bar->accessibleName();
    // A label of no control, which a screen reader reads as the dialog opens.
    const auto *label = dialog->findChild<QLabel *>();
    labelStandsAlone = label->buddy() == nullptr && label->text() == barName;
    maximum = bar->maximum();
    const QImage screen = form.screen()->grabWindow(form.winId()).toImage();
    blueOnScreen = testing::CountColor(screen.copy(controls.Image2->geometry()), testing::Blue);
    if (blueOnScreen == 0 && ++polls < 500)
      return false;
    dialog->findChild<QPushButton *>()->click();
    return true;
  });
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  EXPECT_GT(blueOnScreen, 0);
  EXPECT_EQ(barName, "G kód készítése folyamatban…");
  EXPECT_TRUE(labelStandsAlone);
  EXPECT_EQ(maximum, 100);
}

// A run long enough for the dialog draws the same pictures as the same run
// without the window.
TEST_F(DesktopTest, LiveViewsEndInTheSamePictures) {
  TForm1 form(Messages);
  const testing::WindowControls controls(form);
  form.SetProgressClock(testing::RacingClock);
  form.SetSurroundings({FixedSeed, Unlimited});
  controls.Edit4->setText("200");
  form.show();
  bool dialogSeen = false;
  testing::WhileTheDialogIsUp poll([&](QProgressDialog *) { return dialogSeen = true; });
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  ASSERT_TRUE(Messages.Errors.empty());
  EXPECT_TRUE(dialogSeen);
  PlaneViews alone(PassColors);
  Generate(form.Record(), &alone, Messages, {FixedSeed, Unlimited});
  for (const PlaneView view : AllPlaneViews)
    EXPECT_EQ(*form.Pictures().Picture(view), *alone.Picture(view)) << view;
}

// After a run the views' descriptions name the points each shows, which
// reaches screen readers as a description change.
TEST_F(DesktopTest, FinishedRunIsAnnouncedInTheViewsDescriptions) {
  TForm1 form(Messages);
  const testing::WindowControls controls(form);
  form.SetSurroundings({FixedSeed});
  const QString before = controls.Image2->accessibleDescription();
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  const std::size_t points = form.Pictures().PointsDrawn(XYView);
  ASSERT_GT(points, 0u);
  // The figures are checked against the file in
  // CommandLineTest.WindowTellsTheSeedAndTheFiguresOfItsRun.
  EXPECT_TRUE(controls.Image2->toolTip().startsWith(
      QStringLiteral("Mag: %1 (korvane generate --seed %1); ").arg(FixedSeed)));
  EXPECT_EQ(controls.Image2->accessibleDescription(),
            before + QStringLiteral("; %1 pont kirajzolva; ").arg(points) +
                controls.Image2->toolTip());
  EXPECT_EQ(form.Pictures().PointsDrawn(CombinedView),
            points + form.Pictures().PointsDrawn(YZView) + form.Pictures().PointsDrawn(XZView));
}

// At twice the device pixels the views are drawn twice as fine: lines stay one
// device pixel wide (twice as many pixels for twice the length, not four
// times as scaling up would give) and the label is drawn in the doubled font.
TEST_F(DesktopTest, ViewsAtTwiceTheDensityAreDrawnFine) {
  const GenerationParameters parameters{"30", "2", "2", "1", "0,5", {true, true, true}};
  PlaneViews single(PassColors);
  PlaneViews twice(PassColors);
  twice.SetPixelRatio(2);
  Generate(parameters, &single, Messages, {FixedSeed});
  Generate(parameters, &twice, Messages, {FixedSeed});
  for (const PlaneView view : AllPlaneViews) {
    const QImage &fine = *twice.Picture(view);
    const QImage &plain = *single.Picture(view);
    EXPECT_EQ(fine.size(), QSize(452, 452));
    EXPECT_EQ(fine.deviceIndependentSize(), QSizeF(226, 226));
    int finePixels = 0;
    int plainPixels = 0;
    for (const QColor &color : PassColors) {
      finePixels += testing::CountColor(fine, color);
      plainPixels += testing::CountColor(plain, color);
    }
    EXPECT_GT(finePixels, plainPixels * 3 / 2) << view;
    EXPECT_LT(finePixels, plainPixels * 5 / 2) << view;
    const QRect corner = testing::LabelCorner;
    const QRect fineCorner(corner.topLeft() * 2, corner.size() * 2);
    EXPECT_GT(testing::CountColor(fine.copy(fineCorner), Qt::black),
              testing::CountColor(plain.copy(corner), Qt::black) * 5 / 2)
        << view;
  }
}

TEST(QtTexts, ContextMenusSpeakHungarian) {
  ASSERT_TRUE(UseHungarianQtTexts()) << "scripts/korvane installs qt6-translations-l10n";
  QLineEdit field;
  const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QStringList texts;
  for (const QAction *action : menu->actions())
    if (!action->isSeparator())
      texts << action->text();
  ASSERT_FALSE(texts.isEmpty());
  for (const char *english : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
    EXPECT_FALSE(texts.contains(english)) << english << " in " << texts.join(", ").toStdString();
}

// The window, the longest error box and the progress dialog all lie inside
// the screen's available area; where the window fits at its place, it is
// there. Run on screens of several sizes (see tests/CMakeLists.txt).
TEST_F(DesktopTest, EverythingFitsTheScreen) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  TForm1 form(Messages);
  const testing::WindowControls controls(form);
  form.SetProgressClock(testing::RacingClock);
  form.SetSurroundings({std::nullopt, Unlimited});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(available.contains(form.frameGeometry())) << available.width();
  if (available.contains(QRect(QPoint(113, 171), form.frameGeometry().size()))) {
    EXPECT_EQ(form.pos(), QPoint(113, 171));
  }

  // Windows shows the system's own box (windows_window_boxes_test reads
  // it).
#ifndef _WIN32
  QRect box;
  QTimer::singleShot(0, [&box] {
    QWidget *shown = QApplication::activeModalWidget();
    box = shown->frameGeometry();
    shown->findChild<QPushButton *>()->click();
  });
  MessageBoxes("korvane").ShowError("'" + std::string(32767, '7') +
                                    "' is not a valid floating point value.");
  EXPECT_TRUE(available.contains(box)) << box.height();
#endif

  QRect dialogFrame;
  controls.Edit4->setText("100000");
  testing::WhileTheDialogIsUp poll([&](QProgressDialog *dialog) {
    dialogFrame = dialog->frameGeometry();
    dialog->findChild<QPushButton *>()->click();
    return true;
  });
  QTest::mouseClick(controls.Button1, Qt::LeftButton);
  EXPECT_TRUE(available.contains(dialogFrame));
}

} // namespace
} // namespace korvane
