// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_file.h"

#include <algorithm>
#include <vector>

#include "files/in_out_error.h"

namespace korvane {
namespace {

// The output files being written now, for AbandonUnfinishedFiles: each is
// registered once it is open and forgotten once it has taken its name or
// been abandoned. Never destroyed, so that it is still there for handlers
// that exit() runs after the destructors of statics made later than their
// registration.
std::vector<OutputFile *> &Unfinished() {
  static auto *files = new std::vector<OutputFile *>;
  return *files;
}

void ForgetUnfinished(OutputFile *file) {
  std::vector<OutputFile *> &files = Unfinished();
  files.erase(std::remove(files.begin(), files.end(), file), files.end());
}

} // namespace

OutputFile::OutputFile(const char *name) : Target(LocateTarget(name)) {
  try {
    if (Target.Kind == TargetKind::OwnDescriptor || Target.Kind == TargetKind::Special) {
      Target.Way = WriteWay::Stream;
      OpenStream();
    } else if (Target.Way == WriteWay::Replace) {
      Replace();
    } else {
      OpenInPlace();
    }
  } catch (...) {
    AbandonQuietly();
    throw;
  }
  Unfinished().push_back(this);
}

OutputFile::~OutputFile() {
  if (Now == Stage::Writing)
    AbandonQuietly();
  ForgetUnfinished(this);
}

void OutputFile::Replace() {
  if (OpenReplacement())
    return;
  Target.Way = WriteWay::InPlace;
  OpenInPlace();
}

void OutputFile::CheckUntouched(std::uint64_t length) const {
  if (Target.Way != WriteWay::Stream && !Untouched(length))
    throw InOutError(SharingViolation);
}

void OutputFile::Commit(WriteWaiter *lastChance) {
  if (Target.Way != WriteWay::Stream) {
    Sync();
    if (lastChance != nullptr)
      lastChance->StillWaiting();
    Publish();
  }
  Now = Stage::Committed;
  ForgetUnfinished(this);
  CloseCommitted();
}

void OutputFile::Abandon() {
  if (Now != Stage::Writing)
    return;
  Now = Stage::Abandoned;
  ForgetUnfinished(this);
  Discard();
}

void OutputFile::AbandonQuietly() noexcept {
  try {
    Abandon();
  } catch (...) {
    // Nothing more can be done or said on this ending.
  }
}

void AbandonUnfinishedFiles() {
  while (!Unfinished().empty()) {
    OutputFile *file = Unfinished().back();
    Unfinished().pop_back();
    file->AbandonQuietly();
  }
}

} // namespace korvane
