// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "files/file_handle.h"
#include "files/file_target.h"
#include "files/replacement.h"
#include "files/saved_content.h"
#include "files/write_waiter.h"

namespace korvane {

// The steps of an output file (see OutputFile, which takes them in its
// order) in Windows' calls.
//
// A replacement takes the name after its bytes were flushed to the disk:
// over the old file with ReplaceFileW (which keeps the old file's
// attributes, ACLs and streams), to a new name with MoveFileExW written
// through. A file of more than one hard link is written in place: its old
// bytes are kept aside first and put back on every ending short of the
// commit. A stream is written with WriteFile, which writes bytes as they
// are: no line ends are changed.
//
// For the whole run the old file is held open shut to other writers: other
// programs may read it, none may write it. A file another program has open
// for writing (or a part of which it locked) is refused.
class OutputSteps {
public:
  void OpenStream(const FileTarget &target);
  // Always true: a replacement here never gives way to writing in place.
  bool OpenReplacement(const FileTarget &target);
  void OpenInPlace(const FileTarget &target);
  // A stream's reader is waited for inside WriteFile; only a stream that
  // takes nothing without waiting (a pipe that does not wait) makes the
  // waiter hear of the wait.
  void Write(WriteWay way, const char *bytes, std::size_t length, WriteWaiter *waiter);
  bool Untouched(WriteWay way, const FileTarget &target, std::uint64_t length) const;
  void Sync(WriteWay way, const FileTarget &target);
  void Publish(WriteWay way, const FileTarget &target);
  void CloseCommitted(WriteWay way);
  void Discard(WriteWay way, const FileTarget &target);

private:
  FileHandle Handle(WriteWay way) const;
  void KeepRoomForTheOldBytes();
  FileHandle *ClaimNameNow(const FileTarget &target);
  void CloseAll() noexcept;

  FileHandle File = nullptr;
  FileHandle Newcomer = nullptr;
  std::optional<Replacement> New;
  std::optional<SavedContent> Saved;
};

} // namespace korvane
