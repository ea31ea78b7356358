// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "files/file_handle.h"
#include "files/file_target.h"
#include "files/replacement.h"
#include "files/saved_content.h"
#include "files/write_waiter.h"

namespace korvane {

// The handle a program's bytes are written to, and what makes them the
// file of that name: a run ends in the whole new file or leaves the old one.
//
// A new file, or a regular file of one name, is written into a Replacement
// beside it that takes the name only on Commit, after its bytes were
// flushed to the disk: over the old file with ReplaceFileW (which keeps the
// old file's attributes, ACLs and streams), to a new name with MoveFileExW
// written through. A file of more than one hard link is written in place:
// its old bytes are kept aside first and put back on every ending short of
// Commit. A device, a pipe or this process's own standard output is written
// where it stands, as a stream (WriteFile writes bytes as they are: no line
// ends are changed).
//
// For the whole run the old file is held open shut to other writers:
// other programs may read it, none may write it. A file another program has
// open for writing (or a part of which it locked) is refused with I/O error
// 32 and left as it was. A read-only file and a directory in the name's
// place give "File access denied". Every failure throws InOutError.
class OutputFile {
public:
  explicit OutputFile(const char *name);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // Whether the bytes go to a stream: a device, a pipe, standard output.
  bool IsStream() const { return Way == WriteWay::Stream; }
  // Writes the bytes at once, on the caller's thread. A stream's reader is
  // waited for inside WriteFile; only a stream that takes nothing without
  // waiting (a pipe that does not wait) makes the waiter hear of the wait.
  void WriteNow(const char *bytes, std::size_t length, WriteWaiter *waiter);

  // Refuses (I/O error 32) a regular file that another program has changed
  // or taken away since it was opened: its length is not the `length` bytes
  // written, or its name no longer leads to it.
  void CheckUntouched(std::uint64_t length) const;
  // Makes the written bytes the file of that name, once everything handed
  // to the writer is written. A regular file's bytes are flushed first;
  // then the waiter, if any, is told once more, the run's last moment to
  // stop (by throwing) before anything at the name changes for good.
  void Commit(WriteWaiter *lastChance = nullptr);
  // Leaves the name as it was: removes the replacement, or puts the old
  // bytes back. Throws InOutError when the old bytes could not be put back.
  void Abandon();
  // As Abandon, without throwing (for endings that cannot report).
  void AbandonQuietly() noexcept;

private:
  enum class WriteWay { Stream, Replace, InPlace };
  enum class Stage { Writing, Committed, Abandoned };

  FileHandle Handle() const;
  void OpenStream();
  void Replace();
  void WriteInPlace();
  void KeepRoomForTheOldBytes();
  FileHandle *ClaimNameNow();
  void CloseAll() noexcept;

  FileTarget Target;
  WriteWay Way = WriteWay::Stream;
  Stage Now = Stage::Writing;
  FileHandle File = nullptr;
  FileHandle Newcomer = nullptr;
  std::optional<Replacement> New;
  std::optional<SavedContent> Saved;
};

// Leaves every file that is still being written as it was: for endings the
// stack does not unwind from (exit() from a lost display, a console's close
// event). Safe to call more than once.
void AbandonUnfinishedFiles();

} // namespace korvane
