#include "window/progress_dialog.h"

#include <cmath>

#include "window/message_boxes.h"

namespace korvane {

RunProgressDialog::RunProgressDialog(QWidget *window) : Window(window) { SinceStart.start(); }

bool RunProgressDialog::KeepRunning(double fractionDone) {
  if (!Dialog) {
    if (SinceStart.elapsed() < ShowAfterMilliseconds)
      return true;
    Open();
  }
  // A modal dialog's setValue also handles the events that are waiting, the
  // press of "Mégse" among them.
  Dialog->setValue(static_cast<int>(std::floor(fractionDone * Steps)));
  return !Dialog->wasCanceled();
}

void RunProgressDialog::Open() {
  Dialog = std::make_unique<QProgressDialog>(QStringLiteral("G kód készítése folyamatban…"),
                                             QStringLiteral("Mégse"), 0, Steps, Window);
  Dialog->setWindowTitle(DialogTitle());
  Dialog->setWindowModality(Qt::ApplicationModal);
  Dialog->setMinimumDuration(0);
  Dialog->setAutoReset(false);
  Dialog->setAutoClose(false);
  Dialog->show();
}

} // namespace korvane
