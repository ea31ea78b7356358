// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPalette>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "generation/figure_text.h"
#include "generation/size_message.h"
#include "path/value_error.h"
#include "runtime/decimal_separator.h"
#include "window/caption_click.h"
#include "window/contrast.h"
#include "window/pass_colors.h"
#include "window/standard_font.h"
#include "window/window_frame.h"

namespace korvane {
namespace {

// The progress dialog and an observer of the surroundings' own (a test's)
// follow the run together; either may stop it.
class BothObservers : public RunObserver {
public:
  BothObservers(RunObserver &first, RunObserver &second) : First(first), Second(second) {}
  bool KeepRunning(double fractionDone) override {
    return First.KeepRunning(fractionDone) && Second.KeepRunning(fractionDone);
  }

private:
  RunObserver &First;
  RunObserver &Second;
};

constexpr int ClientWidth = 751;
constexpr int ClientHeight = 479;
const QPoint ScreenPosition(113, 171);
constexpr int LabelCharacterHeight = 16;
constexpr int ButtonCharacterHeight = 21;

// A caption: bold, its text at the top of its box.
QLabel *MakeLabel(QWidget *parent, std::string_view text, QRect geometry) {
  auto *label =
      new QLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), parent);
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

// The view's description, with the points it shows once a run drew some,
// and the figures of the run it shows, if any.
QString Description(const char *words, std::size_t points, const QString &figures) {
  QString text = QString::fromUtf8(words);
  if (points > 0)
    text += QStringLiteral("; %1 pont kirajzolva").arg(points);
  if (!figures.isEmpty())
    text += QStringLiteral("; ") + figures;
  return text;
}

// The seed, length, time and reach of a finished run, in the window's
// language, with the separator the window's numbers have.
QString FiguresWords(const RunOutcome &outcome) {
  return QString::fromStdString(RunFiguresWords(outcome.Seed, outcome.Figures, DecimalSeparator()));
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
  palette.setColor(QPalette::ButtonText, ReadableOn(palette.color(QPalette::Button), Qt::black,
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

// A finished run in a few words: the file and all the points it holds.
// The file's whole path, as a listener needs it to find the file, written as
// the system writes paths (on Windows: C:\Users\…\Documents\quelm.tap).
QString WholePath(const std::string &fileName) {
  return QDir::toNativeSeparators(QFileInfo(QFile::decodeName(fileName.c_str())).absoluteFilePath());
}

// A count with its thousands apart: "8 641 689".
QString InGroups(std::size_t count) {
  QString digits = QString::number(count);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
    digits.insert(at, ' ');
  return digits;
}

// What a listener hears of a finished run: where the file is, how large it
// is and how many points it holds, then its seed, length, time and reach.
QString OutcomeWords(const RunOutcome &outcome) {
  std::size_t points = 0;
  for (const std::size_t pass : outcome.Points)
    points += pass;
  return QStringLiteral("Kész: %1, %2, %3 pont; %4")
      .arg(WholePath(outcome.FileName),
           QString::fromStdString(SizeText(static_cast<Extended>(outcome.Bytes))), InGroups(points),
           FiguresWords(outcome));
}

// What a listener hears of a stopped run: the file as it was left.
QString CancelledWords(const std::string &fileName) {
  const QString path = WholePath(fileName);
  return QFileInfo::exists(path) ? QStringLiteral("Megszakítva: %1 maradt a régi").arg(path)
                                 : QStringLiteral("Megszakítva: %1 nem készült el").arg(path);
}

template <typename Control> Control *Named(Control *control, const char *name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

} // namespace

// Where each of the five parameters sits, in the order of ParameterFields:
// its caption, its field and the field's handler, their names, the caption's
// width and their row.
struct TForm1::FieldPlace {
  QLabel *TForm1::*Caption;
  QLineEdit *TForm1::*Edit;
  void (TForm1::*Change)();
  const char *CaptionName;
  const char *EditName;
  int CaptionWidth;
  int Top;
};

const TForm1::FieldPlace TForm1::FieldPlaces[] = {
    {&TForm1::Label1, &TForm1::Edit3, &TForm1::Edit3Change, "Label1", "Edit3", 71, 16},
    {&TForm1::Label2, &TForm1::Edit2, &TForm1::Edit2Change, "Label2", "Edit2", 102, 48},
    {&TForm1::Label3, &TForm1::Edit1, &TForm1::Edit1Change, "Label3", "Edit1", 175, 80},
    {&TForm1::Label4, &TForm1::Edit4, &TForm1::Edit4Change, "Label4", "Edit4", 162, 112},
    {&TForm1::Label5, &TForm1::Edit5, &TForm1::Edit5Change, "Label5", "Edit5", 75, 144},
};

// Each plane's box: its caption (the plane's label) and handler, their
// names, the caption's place and the box's left edge.
struct TForm1::BoxPlace {
  QLabel *TForm1::*Caption;
  QCheckBox *TForm1::*Box;
  void (TForm1::*Click)();
  Plane Pass;
  const char *CaptionName;
  const char *BoxName;
  int CaptionLeft;
  int CaptionWidth;
  int BoxLeft;
};

const TForm1::BoxPlace TForm1::BoxPlaces[] = {
    {&TForm1::Label6, &TForm1::CheckBox1, &TForm1::CheckBox1Click, PlaneXY, "Label6", "CheckBox1",
     72, 31, 80},
    {&TForm1::Label8, &TForm1::CheckBox2, &TForm1::CheckBox2Click, PlaneYZ, "Label8", "CheckBox2",
     124, 30, 132},
    {&TForm1::Label7, &TForm1::CheckBox3, &TForm1::CheckBox3Click, PlaneXZ, "Label7", "CheckBox3",
     176, 30, 184},
};

// What a screen reader hears of each view: its name, and what it shows.
struct TForm1::ViewWords {
  TImage *TForm1::*Image;
  PlaneView View;
  const char *ImageName;
  QPoint Position;
  const char *Name;
  const char *Description;
};

const TForm1::ViewWords TForm1::ViewTexts[] = {
    {&TForm1::Image2,
     XYView,
     "Image2",
     {282, 8},
     "X-Y nézet",
     "Az X-Y menet pályája a saját síkjában"},
    {&TForm1::Image3,
     YZView,
     "Image3",
     {520, 8},
     "Y-Z nézet",
     "Az Y-Z menet pályája a saját síkjában"},
    {&TForm1::Image4,
     XZView,
     "Image4",
     {282, 248},
     "X-Z nézet",
     "Az X-Z menet pályája a saját síkjában"},
    {&TForm1::Image1,
     CombinedView,
     "Image1",
     {520, 248},
     "Együttes X-Y nézet",
     "Mindhárom menet pályája felülről, a gép X és Y koordinátáival"},
};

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
  static_assert(std::size(FieldPlaces) == std::size(ParameterFields));
  setWindowTitle("Korvane");
  setFixedSize(ClientWidth, ClientHeight);
  move(ScreenPosition);
  setFont(StandardFace(StandardCharacterHeight, false));
  QPalette background = palette();
  background.setColor(QPalette::Window, background.color(QPalette::Button));
  setPalette(background);
  setAutoFillBackground(true);

  for (std::size_t i = 0; i < std::size(FieldPlaces); ++i) {
    const FieldPlace &place = FieldPlaces[i];
    this->*place.Caption =
        Named(MakeLabel(this, ParameterFields[i].Caption, {8, place.Top, place.CaptionWidth, 20}),
              place.CaptionName);
  }
  for (const BoxPlace &place : BoxPlaces)
    this->*place.Caption = Named(
        MakeLabel(this, PlaneLabel(place.Pass), {place.CaptionLeft, 184, place.CaptionWidth, 20}),
        place.CaptionName);
  for (const FieldPlace &place : FieldPlaces)
    this->*place.Edit = Named(MakeEdit(this, place.Top), place.EditName);
  for (const BoxPlace &place : BoxPlaces)
    this->*place.Box = Named(MakeCheckBox(this, place.BoxLeft), place.BoxName);
  Button1 = Named(MakeButton(this), "Button1");
  for (const ViewWords &words : ViewTexts)
    this->*words.Image = Named(MakeImage(this, Views, words.View, words.Position), words.ImageName);
  Outcome = Named(new SpokenNote(this), "Outcome");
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
  for (const BoxPlace &place : BoxPlaces)
    Caption(this->*place.Caption, this->*place.Box);
  for (const ViewWords &words : ViewTexts)
    (this->*words.Image)->setAccessibleName(QString::fromUtf8(words.Name));
  DescribeViews();
}

// A changed description reaches screen readers as an accessibility event,
// so a finished run is announced with the points each view shows. The
// figures of the run the views show are their tooltip too, which shows
// only when the pointer rests on a view.
void TForm1::DescribeViews() {
  for (const ViewWords &words : ViewTexts) {
    TImage *image = this->*words.Image;
    image->setAccessibleDescription(
        Description(words.Description, Views.PointsDrawn(words.View), ShownFigures));
    image->setToolTip(ShownFigures);
  }
}

// A box's handler follows its state, whatever changed it (a click, Space, a
// click on its caption, an accessibility action, code).
void TForm1::AttachHandlers() {
  for (const FieldPlace &place : FieldPlaces)
    connect(this->*place.Edit, &QLineEdit::textChanged, this, place.Change);
  for (const BoxPlace &place : BoxPlaces) {
    connect(this->*place.Box, &QCheckBox::toggled, this, place.Click);
    new CaptionClick(this->*place.Caption, this->*place.Box);
  }
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  // Enter and keypad Enter press the focused button, as Space does.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
    new QShortcut(QKeySequence(key), Button1, Button1, &QPushButton::click, Qt::WidgetShortcut);
}

// The fields start with the same texts in every locale ("0,5" even where
// the separator is a point: a press there then says so), but for a point
// asked for on the command line, where the defaults are a run's ("0.5").
void TForm1::OnCreate() {
  for (std::size_t i = 0; i < std::size(FieldPlaces); ++i)
    (this->*FieldPlaces[i].Edit)
        ->setText(QString::fromStdString(DecimalPointKept() ? DefaultTextOf(ParameterFields[i])
                                                            : ParameterFields[i].DefaultText));
  Edit1->selectAll();
  Parameters.PlaneEnabled = {true, true, true};
  PlaneColor = PassColors;
  Views.SetPixelRatio(devicePixelRatioF());
  Views.MakeWhiteSurfaces();
}

void TForm1::CopyField(const ParameterField &field, const QLineEdit *edit) {
  Parameters.*field.Text = edit->text().toStdString();
}

void TForm1::Edit1Change() { CopyField(FieldOf(&ToolpathNumbers::MaxAngleStep), Edit1); }
void TForm1::Edit2Change() { CopyField(FieldOf(&ToolpathNumbers::MaxDeviation), Edit2); }
void TForm1::Edit3Change() { CopyField(FieldOf(&ToolpathNumbers::Radius), Edit3); }
void TForm1::Edit4Change() { CopyField(FieldOf(&ToolpathNumbers::Revolutions), Edit4); }
void TForm1::Edit5Change() { CopyField(FieldOf(&ToolpathNumbers::ZFactor), Edit5); }

void TForm1::CheckBox1Click() { Invert(Parameters.PlaneEnabled[PlaneXY]); }
void TForm1::CheckBox2Click() { Invert(Parameters.PlaneEnabled[PlaneYZ]); }
void TForm1::CheckBox3Click() { Invert(Parameters.PlaneEnabled[PlaneXZ]); }

// The window is invalidated before an error box opens, so that the views
// repaint (empty, when the run stopped before drawing) while the box is up.
// A run stopped from its progress dialog shows no box; one stopped by closing
// the window closes it once the run has ended. A press while a run or its
// box is under way does nothing; the run works on a copy of the record.
void TForm1::Button1Click() {
  if (Pressed)
    return;
  const QScopedValueRollback<bool> pressed(Pressed, true);
  const GenerationParameters record = Parameters;
  std::optional<std::string> error;
  RunProgressDialog progress(this, DialogClock);
  RunSurroundings surroundings = Surroundings;
  std::optional<BothObservers> both;
  if (Surroundings.Observer != nullptr)
    surroundings.Observer = &both.emplace(progress, *Surroundings.Observer);
  else
    surroundings.Observer = &progress;
  Running = &progress;
  Views.SetPixelRatio(devicePixelRatioF());
  std::optional<RunOutcome> outcome;
  std::optional<std::size_t> wrongField;
  bool cancelled = false;
  try {
    outcome = Generate(record, &Views, Messages, surroundings);
  } catch (const RunCancelled &) {
    cancelled = true;
  } catch (const ValueError &failure) {
    error = failure.what();
    wrongField = failure.FieldIndex();
  } catch (const UserError &failure) {
    error = failure.what();
  }
  Running = nullptr;
  if (CloseAfterRun) {
    close();
    return;
  }
  // A run refused for missing data leaves the views, and their figures, as
  // they were; any other run that did not finish leaves them without one.
  if (outcome)
    ShownFigures = FiguresWords(*outcome);
  else if (cancelled || error)
    ShownFigures.clear();
  DescribeViews();
  update();
  if (outcome)
    Outcome->Say(OutcomeWords(*outcome));
  if (cancelled)
    Outcome->Say(CancelledWords(surroundings.FileName));
  if (error)
    Messages.ShowError(ErrorBoxText(*error));
  if (wrongField)
    FocusField(*wrongField);
}

// After an error about a field's value, the field is where the user types
// next, its text selected to be typed over.
void TForm1::FocusField(std::size_t fieldIndex) {
  QLineEdit *edit = this->*FieldPlaces[fieldIndex].Edit;
  edit->setFocus();
  edit->selectAll();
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
  UseDialogFrame(*this);
  MoveFrame(*this, PlaceOnScreen(ScreenPosition, FrameSize(*this), screen()->availableGeometry()));
}

void TForm1::closeEvent(QCloseEvent *event) {
  if (Running == nullptr)
    return QWidget::closeEvent(event);
  Running->Stop();
  CloseAfterRun = true;
  event->ignore();
}

} // namespace korvane
