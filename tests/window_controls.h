// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

#include "window/image_control.h"
#include "window/main_window.h"

namespace korvane::testing {

// The window's controls, found by their object names.
struct WindowControls {
  explicit WindowControls(const TForm1 &form) : Form(form) {}

  template <typename Control> Control *Find(const char *name) const {
    auto *control = Form.findChild<Control *>(QString::fromLatin1(name));
    if (control == nullptr)
      throw std::logic_error(std::string("no control named ") + name);
    return control;
  }

  // The image controls are found as widgets and then as what they are: a
  // class without its own meta-object cannot be asked for by name.
  TImage *FindImage(const char *name) const {
    auto *image = dynamic_cast<TImage *>(Find<QWidget>(name));
    if (image == nullptr)
      throw std::logic_error(std::string("no image control named ") + name);
    return image;
  }

  const TForm1 &Form;
  QLabel *Label1 = Find<QLabel>("Label1");
  QLabel *Label2 = Find<QLabel>("Label2");
  QLabel *Label3 = Find<QLabel>("Label3");
  QLabel *Label4 = Find<QLabel>("Label4");
  QLabel *Label5 = Find<QLabel>("Label5");
  QLabel *Label6 = Find<QLabel>("Label6");
  QLabel *Label7 = Find<QLabel>("Label7");
  QLabel *Label8 = Find<QLabel>("Label8");
  QLineEdit *Edit1 = Find<QLineEdit>("Edit1");
  QLineEdit *Edit2 = Find<QLineEdit>("Edit2");
  QLineEdit *Edit3 = Find<QLineEdit>("Edit3");
  QLineEdit *Edit4 = Find<QLineEdit>("Edit4");
  QLineEdit *Edit5 = Find<QLineEdit>("Edit5");
  QCheckBox *CheckBox1 = Find<QCheckBox>("CheckBox1");
  QCheckBox *CheckBox2 = Find<QCheckBox>("CheckBox2");
  QCheckBox *CheckBox3 = Find<QCheckBox>("CheckBox3");
  QPushButton *Button1 = Find<QPushButton>("Button1");
  TImage *Image1 = FindImage("Image1");
  TImage *Image2 = FindImage("Image2");
  TImage *Image3 = FindImage("Image3");
  TImage *Image4 = FindImage("Image4");
};

} // namespace korvane::testing
