// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/message_boxes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "window/box_text.h"

namespace korvane {
namespace {

// A message box that fits the screen's available area, shortening its text
// further in the middle while it is too tall, and centers itself there once
// it has its final size, just before it appears.
class CenteredMessageBox : public QMessageBox {
public:
  CenteredMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text)
      : QMessageBox(icon, title, ShownBoxText(text), QMessageBox::NoButton),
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
      setText(ShownBoxText(Whole, longest));
    }
    QRect frame = frameGeometry();
    frame.moveCenter(available.center());
    move(frame.topLeft());
  }

private:
  static constexpr qsizetype ShortestShownText = 80;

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
