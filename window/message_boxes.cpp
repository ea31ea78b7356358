// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/message_boxes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace korvane {
namespace {

// A text longer than this is shown with its middle left out, so that even
// the longest field text gives a box that fits on the screen.
constexpr qsizetype LongestShownText = 2000;
// Runs of characters without a blank longer than this get a line-break
// opportunity (an invisible zero-width space) after every so many.
constexpr qsizetype LongestUnbrokenRun = 40;
constexpr QChar ZeroWidthSpace(0x200B);
const QString Ellipsis = QString::fromUtf8(" … ");

QString WithoutMiddle(const QString &text) {
  if (text.size() <= LongestShownText)
    return text;
  const qsizetype half = (LongestShownText - Ellipsis.size()) / 2;
  return text.left(half) + Ellipsis + text.right(half);
}

QString Breakable(const QString &text) {
  QString breakable;
  qsizetype run = 0;
  for (const QChar c : text) {
    run = c.isSpace() ? 0 : run + 1;
    if (run > LongestUnbrokenRun) {
      breakable += ZeroWidthSpace;
      run = 1;
    }
    breakable += c;
  }
  return breakable;
}

// A message box that centers itself on the screen once it has its final
// size, just before it appears.
class CenteredMessageBox : public QMessageBox {
public:
  using QMessageBox::QMessageBox;

protected:
  void showEvent(QShowEvent *event) override {
    QMessageBox::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->geometry().center());
      move(frame.topLeft());
    }
  }
};

void ShowModal(const QString &title, const std::string &text, QMessageBox::Icon icon) {
  CenteredMessageBox box(icon, title, Breakable(WithoutMiddle(QString::fromStdString(text))),
                         QMessageBox::NoButton);
  QPushButton *ok = box.addButton("OK", QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

} // namespace

QString DialogTitle() {
  return QString::fromStdString(
      ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
}

MessageBoxes::MessageBoxes(QString title) : Title(std::move(title)) {}

void MessageBoxes::ShowInformation(const std::string &text) {
  ShowModal(Title, text, QMessageBox::NoIcon);
}

void MessageBoxes::ShowError(const std::string &text) {
  ShowModal(Title, text, QMessageBox::Critical);
}

} // namespace korvane
