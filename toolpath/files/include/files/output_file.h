// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/file_target.h"
#include "files/output_handles.h"
#include "files/write_waiter.h"

namespace korvane {

// The file a program's bytes are written to, and what makes them the file
// of that name: a run ends in the whole new file or leaves the old one.
//
// The order of the steps is this class's, the same on every system; each
// system takes every step in its own calls (output_steps.cpp and its Windows
// twin, which say how). A new file, or a regular file that a new one may
// replace as it is, is written into a replacement beside it that takes the
// name only at the commit, after its bytes reached the disk. Any other
// regular file is written in place, its old bytes kept so that every ending
// short of the commit leaves them. Something that is not a regular file (a
// device, a pipe, this process's own standard output) is written where it
// stands, as a stream.
//
// For the whole run the old file is held so that no other program may write
// it; a name that another program holds for writing is refused with I/O
// error 32 and left as it was. A read-only file and a directory in the
// name's place give "File access denied". Every failure throws InOutError.
class OutputFile {
public:
  explicit OutputFile(const char *name);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // Whether the bytes go to a stream: a device, a pipe, standard output.
  bool IsStream() const { return Target.Way == WriteWay::Stream; }
  // Writes the bytes at once, on the caller's thread; a stream's slow
  // reader is waited for, and the waiter told of the wait.
  void WriteNow(const char *bytes, std::size_t length, WriteWaiter *waiter);

  // Refuses (I/O error 32) a regular file that another program has changed
  // or taken away since it was opened: its length is not the `length` bytes
  // written, or its name no longer leads to it.
  void CheckUntouched(std::uint64_t length) const;
  // Makes the written bytes the file of that name. A regular file's bytes
  // are synced first; then the waiter, if any, is told once more, the run's
  // last moment to stop (by throwing) before anything at the name changes
  // for good. An error after the new bytes reached the name (closing, or
  // syncing the directory) is still reported.
  void Commit(WriteWaiter *lastChance = nullptr);
  // Leaves the name as it was: drops the replacement or the new program, or
  // puts the old bytes back; throws InOutError where that failed.
  void Abandon();
  // As Abandon, without throwing (for endings that cannot report).
  void AbandonQuietly() noexcept;

private:
  enum class Stage { Writing, Committed, Abandoned };

  void Replace();

  // The steps, each in the system's own calls.
  void OpenStream();
  // False, before any byte is written and with the old file let go again,
  // where the system cannot make the replacement as the old file is: the
  // file is then written in place.
  bool OpenReplacement();
  void OpenInPlace();
  // Whether a regular file holds `length` bytes and its name still leads
  // to it.
  bool Untouched(std::uint64_t length) const;
  void Sync();
  void Publish();
  void CloseCommitted();
  void Discard();

  FileTarget Target;
  Stage Now = Stage::Writing;
  OutputHandles Held;
};

// Leaves every file that is still being written as it was: for endings the
// stack does not unwind from (exit() from a lost display, a console's close
// event). Safe to call more than once.
void AbandonUnfinishedFiles();

} // namespace korvane
