// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_file.h"

#include "files/in_out_error.h"
#include "files/unfinished_files.h"

namespace korvane {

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
  RegisterUnfinished(this);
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

} // namespace korvane
