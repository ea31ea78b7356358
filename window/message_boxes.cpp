// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/message_boxes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace korvane {
namespace {

// A text longer than this is shown with its middle left out, and a shorter
// one too where the box would not fit the screen, so that even the longest
// field text gives a box that fits.
constexpr qsizetype LongestShownText = 2000;
// Runs of characters without a blank longer than this get a line-break
// opportunity (an invisible zero-width space) after every so many.
constexpr qsizetype LongestUnbrokenRun = 40;
constexpr QChar ZeroWidthSpace(0x200B);
const QString Ellipsis = QString::fromUtf8(" … ");

QString WithoutMiddle(const QString &text, qsizetype longest) {
  if (text.size() <= longest)
    return text;
  const qsizetype half = (longest - Ellipsis.size()) / 2;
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

// A message box that fits the screen's available area, shortening its text
// further in the middle while it is too tall, and centers itself there once
// it has its final size, just before it appears.
class CenteredMessageBox : public QMessageBox {
public:
  CenteredMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text)
      : QMessageBox(icon, title, Shown(text, LongestShownText), QMessageBox::NoButton),
        Whole(text) {}

protected:
  void showEvent(QShowEvent *event) override {
    QMessageBox::showEvent(event);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
      return;
    const QRect available = screen->availableGeometry();
    for (qsizetype longest = LongestShownText;
         frameGeometry().height() > available.height() && longest > ShortestShownText;) {
      longest = longest * 3 / 4;
      setText(Shown(Whole, longest));
    }
    QRect frame = frameGeometry();
    frame.moveCenter(available.center());
    move(frame.topLeft());
  }

private:
  static constexpr qsizetype ShortestShownText = 80;

  static QString Shown(const QString &text, qsizetype longest) {
    return Breakable(WithoutMiddle(text, longest));
  }

  QString Whole;
};

void ShowModal(const QString &title, const std::string &text, QMessageBox::Icon icon) {
  CenteredMessageBox box(icon, title, QString::fromStdString(text));
  QPushButton *ok = box.addButton("OK", QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

} // namespace

QString DialogTitle() { return QCoreApplication::applicationName(); }

MessageBoxes::MessageBoxes(QString title) : Title(std::move(title)) {}

void MessageBoxes::ShowInformation(const std::string &text) {
  ShowModal(Title, text, QMessageBox::NoIcon);
}

void MessageBoxes::ShowError(const std::string &text) {
  ShowModal(Title, text, QMessageBox::Critical);
}

} // namespace korvane
