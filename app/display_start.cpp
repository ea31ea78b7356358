// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/display_start.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/display_named.h"

namespace korvane {
namespace {

struct HeldMessage {
  QtMsgType Type;
  QString Text;
};

std::vector<HeldMessage> Held;

void HoldMessage(QtMsgType type, const QMessageLogContext &, const QString &text) {
  if (type != QtFatalMsg) {
    Held.push_back({type, text});
    return;
  }
  const char *display = std::getenv("DISPLAY");
  std::fprintf(stderr, "Korvane cannot open its window: the display%s%s cannot be used; %s\n",
               display != nullptr ? " " : "", display != nullptr ? display : "", WithoutADisplay);
  std::fflush(stderr);
  std::_Exit(1);
}

} // namespace

std::unique_ptr<QApplication> StartOnDisplay(int &argc, char *argv[]) {
  const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  for (const HeldMessage &message : std::exchange(Held, {}))
    qt_message_output(message.Type, QMessageLogContext(), message.Text);
  return application;
}

} // namespace korvane
