// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/unfinished_files.h"

#include <algorithm>
#include <vector>

namespace korvane {
namespace {

// Never destroyed, so that it is still there for handlers that exit() runs
// after the destructors of statics made later than their registration.
std::vector<OutputFile *> &Unfinished() {
  static auto *files = new std::vector<OutputFile *>;
  return *files;
}

} // namespace

void RegisterUnfinished(OutputFile *file) { Unfinished().push_back(file); }

void ForgetUnfinished(OutputFile *file) {
  std::vector<OutputFile *> &files = Unfinished();
  files.erase(std::remove(files.begin(), files.end(), file), files.end());
}

void AbandonUnfinishedFiles() {
  while (!Unfinished().empty()) {
    OutputFile *file = Unfinished().back();
    Unfinished().pop_back();
    file->AbandonQuietly();
  }
}

} // namespace korvane
