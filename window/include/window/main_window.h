// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "command/generate_command.h"
#include "window/image_control.h"
#include "window/plane_views.h"
#include "window/progress_dialog.h"

namespace korvane {

// Korvane's one window: five parameter fields with their captions, three
// plane boxes, the generate button and the four plane views. It keeps the
// parameter record in step with the fields and boxes; the button runs
// Generate with the record and the views. Qt paints every widget through its
// own back buffer, so the window is double-buffered without being asked.
class TForm1 : public QWidget {
public:
  explicit TForm1(UserMessages &messages, QWidget *parent = nullptr);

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

  GenerationParameters Parameters;
  // The clock and free-space probe of every run; tests replace them.
  RunEnvironment Surroundings;
  std::array<QColor, PlaneCount> PlaneColor;
  PlaneViews Views;

  void Edit1Change();
  void Edit2Change();
  void Edit3Change();
  void Edit4Change();
  void Edit5Change();
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void Button1Click();

protected:
  void changeEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void LoadLayout();
  void NameForScreenReaders();
  void DescribeViews();
  void AttachHandlers();
  void OnCreate();

  UserMessages &Messages;
  // The run under way, if any, and whether the window closes once it ends.
  RunProgressDialog *Running = nullptr;
  bool CloseAfterRun = false;
  bool Placed = false;
};

} // namespace korvane
