// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <array>

#include "command/generate_command.h"
#include "window/image_control.h"
#include "window/plane_views.h"
#include "window/progress_dialog.h"
#include "window/spoken_note.h"

namespace korvane {

// Korvane's one window: five parameter fields with their captions, three
// plane boxes, the generate button and the four plane views. It keeps the
// parameter record in step with the fields and boxes; the button runs
// Generate with the record and the views. Qt paints every widget through its
// own back buffer, so the window is double-buffered without being asked.
// Every control carries its name as its objectName ("Edit1", "CheckBox2",
// "Button1", ...). One run at a time: a press that arrives during a run, by
// any route, does nothing, and a run works on the record as it was when it
// started.
class TForm1 : public QWidget {
public:
  explicit TForm1(UserMessages &messages, QWidget *parent = nullptr);

  // The record the next run starts from.
  const GenerationParameters &Record() const { return Parameters; }
  // The pictures of the four views.
  const PlaneViews &Pictures() const { return Views; }
  // The seed, free-space probe and file of every run (tests replace them);
  // the progress dialog is the window's own, and an observer given here
  // follows each run after it.
  void SetSurroundings(const RunSurroundings &surroundings) { Surroundings = surroundings; }
  // The clock the progress dialog times each run by (tests replace it).
  void SetProgressClock(ProgressClock clock) { DialogClock = clock; }

protected:
  void changeEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  struct FieldPlace;
  struct BoxPlace;
  struct ViewWords;
  static const FieldPlace FieldPlaces[];
  static const BoxPlace BoxPlaces[];
  static const ViewWords ViewTexts[];

  void LoadLayout();
  void NameForScreenReaders();
  void DescribeViews();
  void AttachHandlers();
  void OnCreate();
  void CopyField(const ParameterField &field, const QLineEdit *edit);
  void FocusField(std::size_t fieldIndex);

  void Edit1Change();
  void Edit2Change();
  void Edit3Change();
  void Edit4Change();
  void Edit5Change();
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void Button1Click();

  QLabel *Label1;
  QLabel *Label2;
  QLabel *Label3;
  QLabel *Label4;
  QLabel *Label5;
  QLabel *Label6;
  QLabel *Label7;
  QLabel *Label8;
  QLineEdit *Edit1;
  QLineEdit *Edit2;
  QLineEdit *Edit3;
  QLineEdit *Edit4;
  QLineEdit *Edit5;
  QCheckBox *CheckBox1;
  QCheckBox *CheckBox2;
  QCheckBox *CheckBox3;
  QPushButton *Button1;
  TImage *Image1;
  TImage *Image2;
  TImage *Image3;
  TImage *Image4;
  // Tells screen readers how a run ended.
  SpokenNote *Outcome;

  GenerationParameters Parameters;
  RunSurroundings Surroundings;
  ProgressClock DialogClock = std::chrono::steady_clock::now;
  // The seed and figures of the run the views show, empty before one.
  QString ShownFigures;
  std::array<QColor, PlaneCount> PlaneColor;
  PlaneViews Views;
  UserMessages &Messages;
  // The run under way, if any, and whether the window closes once it ends.
  RunProgressDialog *Running = nullptr;
  bool CloseAfterRun = false;
  // Whether a press is being handled (its run, or its box).
  bool Pressed = false;
  bool Placed = false;
};

} // namespace korvane
