// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/standard_font.h"

#include <QStringList>

namespace korvane {
namespace {

// Builds fonts of one named face, registering substitute families before the first is made, for
// systems that lack it.
const char *const FaceName = "MS Sans Serif";

void InstallStandIns() {
  static const bool installed = [] {
    QFont::insertSubstitutions(FaceName, QStringList{QString("Liberation Sans"), QString("Arial"),
                                                     QString("DejaVu Sans")});
    return true;
  }();
  (void)installed;
}

} // namespace

QFont StandardFace(int characterHeight, bool bold) {
  InstallStandIns();
  QFont font(FaceName);
  font.setStyleHint(QFont::SansSerif);
  // Pixels, not points, so the size does not vary with the screen's DPI.
  font.setPixelSize(characterHeight);
  font.setBold(bold);
  return font;
}

} // namespace korvane
