// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QShortcut>
#include <QScreen>
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/decimal_separator.h"
#include "window/caption_click.h"
#include "window/contrast.h"
#include "window/pass_colors.h"
#include "window/standard_font.h"

namespace korvane {
namespace {

constexpr int ClientWidth = 751;
constexpr int ClientHeight = 479;
const QPoint ScreenPosition(113, 171);
constexpr int LabelCharacterHeight = 16;
constexpr int ButtonCharacterHeight = 21;

// A caption: bold, its text at the top of its box.
QLabel *MakeLabel(QWidget *parent, std::string_view text, QRect geometry) {
  auto *label = new QLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                           parent);
  label->setGeometry(geometry);
  label->setFont(StandardFace(LabelCharacterHeight, true));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// Makes the caption the buddy of its field and gives the field the caption,
// without its colon, as its name for screen readers; nothing of it shows.
void Caption(QLabel *caption, QWidget *field) {
  caption->setBuddy(field);
  QString name = caption->text();
  if (name.endsWith(':'))
    name.chop(1);
  field->setAccessibleName(name);
}

// What a screen reader hears of each view: its name, and what it shows.
struct ViewWords {
  TImage *TForm1::*Image;
  PlaneView View;
  const char *Name;
  const char *Description;
};

constexpr ViewWords ViewTexts[] = {
    {&TForm1::Image2, XYView, "X-Y nézet", "Az X-Y menet pályája a saját síkjában"},
    {&TForm1::Image3, YZView, "Y-Z nézet", "Az Y-Z menet pályája a saját síkjában"},
    {&TForm1::Image4, XZView, "X-Z nézet", "Az X-Z menet pályája a saját síkjában"},
    {&TForm1::Image1, CombinedView, "Együttes X-Y nézet",
     "Mindhárom menet pályája felülről, a gép X és Y koordinátáival"},
};

// The view's description, with the points it shows once a run drew some.
QString Description(const ViewWords &words, std::size_t points) {
  QString text = QString::fromUtf8(words.Description);
  if (points > 0)
    text += QStringLiteral("; %1 pont kirajzolva").arg(points);
  return text;
}

// Where the window opens: at its place when its frame fits the available
// area there, else moved just enough to fit, never off the top or left.
QPoint PlaceOnScreen(QPoint place, QSize frame, const QRect &available) {
  return {std::max(available.left(), std::min(place.x(), available.right() + 1 - frame.width())),
          std::max(available.top(), std::min(place.y(), available.bottom() + 1 - frame.height()))};
}

QLineEdit *MakeEdit(QWidget *parent, int top) {
  auto *edit = new QLineEdit(parent);
  edit->setGeometry(192, top, 73, 21);
  return edit;
}

QCheckBox *MakeCheckBox(QWidget *parent, int left) {
  auto *box = new QCheckBox(parent);
  box->setGeometry(left, 208, 17, 17);
  box->setChecked(true);
  return box;
}

QPushButton *MakeButton(QWidget *parent) {
  auto *button = new QPushButton(QString::fromUtf8("G kód készítés"), parent);
  button->setGeometry(48, 300, 177, 41);
  button->setFont(StandardFace(ButtonCharacterHeight, true));
  // Black, unless black cannot be read on the button's face (a dark theme):
  // then the theme's own button text color.
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText,
                   ReadableOn(palette.color(QPalette::Button), Qt::black,
                              palette.color(QPalette::ButtonText)));
  button->setPalette(palette);
  return button;
}

TImage *MakeImage(QWidget *parent, const PlaneViews &views, PlaneView view, QPoint position) {
  auto *image = new TImage(views, view, parent);
  image->setGeometry(QRect(position, QSize(PlaneViews::ViewSize, PlaneViews::ViewSize)));
  return image;
}

void Invert(bool &flag) { flag = !flag; }

// Where each of the five parameters sits, in the order of ParameterFields:
// its caption, its field, the caption's width and their row.
struct FieldPlace {
  QLabel *TForm1::*Caption;
  QLineEdit *TForm1::*Edit;
  int CaptionWidth;
  int Top;
};

constexpr std::array<FieldPlace, std::size(ParameterFields)> FieldPlaces{{
    {&TForm1::Label1, &TForm1::Edit3, 71, 16},
    {&TForm1::Label2, &TForm1::Edit2, 102, 48},
    {&TForm1::Label3, &TForm1::Edit1, 175, 80},
    {&TForm1::Label4, &TForm1::Edit4, 162, 112},
    {&TForm1::Label5, &TForm1::Edit5, 75, 144},
}};

} // namespace

TForm1::TForm1(UserMessages &messages, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      PlaneColor{}, Views(PlaneColor), Messages(messages) {
  LoadLayout();
  AttachHandlers();
  OnCreate();
}

void TForm1::LoadLayout() {
  setWindowTitle("Korvane");
  setFixedSize(ClientWidth, ClientHeight);
  move(ScreenPosition);
  setFont(StandardFace(StandardCharacterHeight, false));
  QPalette background = palette();
  background.setColor(QPalette::Window, background.color(QPalette::Button));
  setPalette(background);
  setAutoFillBackground(true);

  for (std::size_t i = 0; i < FieldPlaces.size(); ++i)
    this->*FieldPlaces[i].Caption = MakeLabel(this, ParameterFields[i].Caption,
                                              {8, FieldPlaces[i].Top, FieldPlaces[i].CaptionWidth, 20});
  Label6 = MakeLabel(this, PlaneLabel(PlaneXY), {72, 184, 31, 20});
  Label8 = MakeLabel(this, PlaneLabel(PlaneYZ), {124, 184, 30, 20});
  Label7 = MakeLabel(this, PlaneLabel(PlaneXZ), {176, 184, 30, 20});
  for (const FieldPlace &place : FieldPlaces)
    this->*place.Edit = MakeEdit(this, place.Top);
  CheckBox1 = MakeCheckBox(this, 80);
  CheckBox2 = MakeCheckBox(this, 132);
  CheckBox3 = MakeCheckBox(this, 184);
  Button1 = MakeButton(this);
  Image2 = MakeImage(this, Views, XYView, {282, 8});
  Image3 = MakeImage(this, Views, YZView, {520, 8});
  Image4 = MakeImage(this, Views, XZView, {282, 248});
  Image1 = MakeImage(this, Views, CombinedView, {520, 248});
  NameForScreenReaders();

  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Edit3);
  setTabOrder(Edit3, Edit4);
  setTabOrder(Edit4, Edit5);
  setTabOrder(Edit5, Button1);
  setTabOrder(Button1, CheckBox1);
  setTabOrder(CheckBox1, CheckBox2);
  setTabOrder(CheckBox2, CheckBox3);
  Edit1->setFocus();
}

void TForm1::NameForScreenReaders() {
  for (const FieldPlace &place : FieldPlaces)
    Caption(this->*place.Caption, this->*place.Edit);
  Caption(Label6, CheckBox1);
  Caption(Label8, CheckBox2);
  Caption(Label7, CheckBox3);
  for (const ViewWords &words : ViewTexts)
    (this->*words.Image)->setAccessibleName(QString::fromUtf8(words.Name));
  DescribeViews();
}

// A changed description reaches screen readers as an accessibility event,
// so a finished run is announced with the points each view shows.
void TForm1::DescribeViews() {
  for (const ViewWords &words : ViewTexts)
    (this->*words.Image)->setAccessibleDescription(Description(words, Views.PointsDrawn(words.View)));
}

void TForm1::AttachHandlers() {
  connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
  connect(Edit2, &QLineEdit::textChanged, this, &TForm1::Edit2Change);
  connect(Edit3, &QLineEdit::textChanged, this, &TForm1::Edit3Change);
  connect(Edit4, &QLineEdit::textChanged, this, &TForm1::Edit4Change);
  connect(Edit5, &QLineEdit::textChanged, this, &TForm1::Edit5Change);
  connect(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
  connect(CheckBox2, &QCheckBox::clicked, this, &TForm1::CheckBox2Click);
  connect(CheckBox3, &QCheckBox::clicked, this, &TForm1::CheckBox3Click);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  // Enter and keypad Enter press the focused button, as Space does.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
    new QShortcut(QKeySequence(key), Button1, Button1, &QPushButton::click, Qt::WidgetShortcut);
  new CaptionClick(Label6, CheckBox1);
  new CaptionClick(Label8, CheckBox2);
  new CaptionClick(Label7, CheckBox3);
}

void TForm1::OnCreate() {
  for (std::size_t i = 0; i < FieldPlaces.size(); ++i)
    (this->*FieldPlaces[i].Edit)->setText(ParameterFields[i].DefaultText);
  Edit1->selectAll();
  Parameters.PlaneEnabled = {true, true, true};
  PlaneColor = PassColors;
  Views.SetPixelRatio(devicePixelRatioF());
  Views.MakeWhiteSurfaces();
}

void TForm1::Edit1Change() { Parameters.MaxAngleStepText = Edit1->text().toStdString(); }
void TForm1::Edit2Change() { Parameters.MaxDeviationText = Edit2->text().toStdString(); }
void TForm1::Edit3Change() { Parameters.RadiusText = Edit3->text().toStdString(); }
void TForm1::Edit4Change() { Parameters.RevolutionsText = Edit4->text().toStdString(); }
void TForm1::Edit5Change() { Parameters.ZFactorText = Edit5->text().toStdString(); }

void TForm1::CheckBox1Click() { Invert(Parameters.PlaneEnabled[PlaneXY]); }
void TForm1::CheckBox2Click() { Invert(Parameters.PlaneEnabled[PlaneYZ]); }
void TForm1::CheckBox3Click() { Invert(Parameters.PlaneEnabled[PlaneXZ]); }

// The window is invalidated before an error box opens, so that the views
// repaint (empty, when the run stopped before drawing) while the box is up.
// A run stopped from its progress dialog shows no box; one stopped by closing
// the window closes it once the run has ended.
void TForm1::Button1Click() {
  std::optional<std::string> error;
  RunProgressDialog progress(this);
  RunEnvironment environment = Surroundings;
  environment.Observer = &progress;
  Running = &progress;
  Views.SetPixelRatio(devicePixelRatioF());
  try {
    Generate(Parameters, &Views, Messages, environment);
  } catch (const RunCancelled &) {
  } catch (const UserError &failure) {
    error = failure.what();
  }
  Running = nullptr;
  if (CloseAfterRun) {
    close();
    return;
  }
  DescribeViews();
  update();
  if (error)
    Messages.ShowError(ErrorBoxText(*error));
}

void TForm1::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LocaleChange)
    ReadDecimalSeparator();
  QWidget::changeEvent(event);
}

void TForm1::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (Placed || screen() == nullptr)
    return;
  Placed = true;
  move(PlaceOnScreen(ScreenPosition, frameGeometry().size(), screen()->availableGeometry()));
}

void TForm1::closeEvent(QCloseEvent *event) {
  if (Running == nullptr)
    return QWidget::closeEvent(event);
  Running->Stop();
  CloseAfterRun = true;
  event->ignore();
}

} // namespace korvane
