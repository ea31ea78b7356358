// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace korvane {

// Loads Qt's Hungarian translation and installs it for the whole application; false means either
// step failed.
bool UseHungarianQtTexts() {
  auto *translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_hu"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Otherwise the unused translator would live as long as the application.
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

} // namespace korvane
