#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QWidget>
#include <memory>

#include "toolpath/run_progress.h"

namespace korvane {

// Follows a run started from the window. A run that is still going after
// half a second gets a modal progress dialog over the window, with a
// Hungarian label, the share of the angle covered and a "Mégse" button that
// stops the run; a shorter run never sees one.
class RunProgressDialog : public RunObserver {
public:
  static constexpr int ShowAfterMilliseconds = 500;
  static constexpr int Steps = 1000;

  explicit RunProgressDialog(QWidget *window);
  bool KeepRunning(double fractionDone) override;

private:
  void Open();

  QWidget *Window;
  QElapsedTimer SinceStart;
  std::unique_ptr<QProgressDialog> Dialog;
};

} // namespace korvane
