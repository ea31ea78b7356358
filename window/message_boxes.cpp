#include "window/message_boxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace korvane {
namespace {

void ShowModal(const QString &title, const std::string &text, QMessageBox::Icon icon) {
  QMessageBox box(icon, title, QString::fromStdString(text), QMessageBox::NoButton);
  QPushButton *ok = box.addButton("OK", QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.adjustSize();
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame = box.frameGeometry();
    frame.moveCenter(screen->geometry().center());
    box.move(frame.topLeft());
  }
  box.exec();
}

} // namespace

MessageBoxes::MessageBoxes(QString title) : Title(std::move(title)) {}

void MessageBoxes::ShowInformation(const std::string &text) {
  ShowModal(Title, text, QMessageBox::NoIcon);
}

void MessageBoxes::ShowError(const std::string &text) {
  ShowModal(Title, text, QMessageBox::Critical);
}

} // namespace korvane
