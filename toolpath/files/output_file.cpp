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
    if (Target.Kind == TargetKind::OwnDescriptor || Target.Kind == TargetKind::Special)
      Steps.OpenStream(Target);
    else if (Target.Kind == TargetKind::New || Target.Mode == WriteMode::Replace)
      Replace();
    else
      WriteInPlace();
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

// A replacement that the system cannot make as the old file is gives way,
// before any byte is written, to writing in place.
void OutputFile::Replace() {
  Way = WriteWay::Replace;
  if (Steps.OpenReplacement(Target))
    return;
  Target.Mode = WriteMode::InPlace;
  WriteInPlace();
}

void OutputFile::WriteInPlace() {
  Way = WriteWay::InPlace;
  Steps.OpenInPlace(Target);
}

void OutputFile::WriteNow(const char *bytes, std::size_t length, WriteWaiter *waiter) {
  Steps.Write(Way, bytes, length, waiter);
}

void OutputFile::CheckUntouched(std::uint64_t length) const {
  if (Way != WriteWay::Stream && !Steps.Untouched(Way, Target, length))
    throw InOutError(SharingViolation);
}

void OutputFile::Commit(WriteWaiter *lastChance) {
  if (Way != WriteWay::Stream) {
    Steps.Sync(Way, Target);
    if (lastChance != nullptr)
      lastChance->StillWaiting();
    Steps.Publish(Way, Target);
  }
  Now = Stage::Committed;
  ForgetUnfinished(this);
  Steps.CloseCommitted(Way);
}

void OutputFile::Abandon() {
  if (Now != Stage::Writing)
    return;
  Now = Stage::Abandoned;
  ForgetUnfinished(this);
  Steps.Discard(Way, Target);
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
