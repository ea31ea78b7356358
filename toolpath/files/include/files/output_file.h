// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "files/file_target.h"
#include "files/replacement.h"
#include "files/write_waiter.h"

namespace korvane {

// The descriptor a program's bytes are written to, and what makes them the
// file of that name: a run ends in the whole new file or leaves the old one.
//
// A new file, or a regular file this user may replace as it is, is written
// into a Replacement that takes the name only on Commit, after its bytes
// reached the disk, with the old file's owner, group, mode (without setuid
// and setgid), ACLs and extended attributes. Any other regular file is
// written in place: nothing of it changes during the run, while the new
// program goes into an unnamed file of its own (see UnnamedScratchFile); at
// the commit the old bytes go to a rollback journal, synced, before the new
// ones are copied over them from the start, the length cut and the file
// synced; then the journal goes. A run cut off during that copy (killed, any
// signal, its power lost) leaves a journal from which the next start of
// Korvane puts the old bytes back (see RollBackCutOffRuns); a failure during
// it puts them back at once. Another program that reads the file meanwhile
// sees the old bytes until the commit, then for the copy's length a mix of
// new bytes over old, then the whole new program; one that writes to it
// during the copy has its bytes overwritten. Something that is not a regular
// file (a device, a pipe, a socket, this process's own standard output) is
// written where it stands, as a stream.
//
// The old file and the new one are held with a write lock of each kind
// (OFD and BSD flock) for the whole run; a name that another program holds
// locked, in either way, is refused with I/O error 32 and left as it was.
// The kernel's memory devices (/dev/null and its kin) are not locked: any
// number of runs may write there at once. A
// read-only file and a directory in the name's place give "File access
// denied". Every failure throws InOutError.
class OutputFile {
public:
  explicit OutputFile(const char *name);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  int Descriptor() const;
  // Whether writes may find the descriptor not ready or be interrupted
  // while they wait (a stream: a pipe or a device, whose other end may be
  // slow).
  bool IsStream() const { return Way == WriteWay::Stream; }
  // Writes the bytes at once, on the caller's thread. A stream's slow
  // reader is waited for, and the waiter told of every wait (see
  // WriteWaiter); a regular file's bytes are sent on towards the disk at
  // once, so that the sync that ends the file finds little left to do.
  void WriteNow(const char *bytes, std::size_t length, WriteWaiter *waiter);

  // Refuses (I/O error 32) a regular file that another program has changed
  // or taken away since it was opened: its length is not the `length` bytes
  // written, or its name no longer leads to it.
  void CheckUntouched(std::uint64_t length) const;
  // Makes the written bytes the file of that name. A regular file's bytes
  // are synced first; then
  // the waiter, if any, is told once more, the run's last moment to stop
  // (by throwing) before anything at the name changes for good.
  void Commit(WriteWaiter *lastChance = nullptr);
  // Leaves the name as it was: drops the replacement or the new program.
  void Abandon();
  // As Abandon, without throwing (for endings that cannot report).
  void AbandonQuietly() noexcept;

private:
  enum class WriteWay { Stream, Replace, InPlace };
  enum class Stage { Writing, Committed, Abandoned };

  void WaitForReader(bool notReady, WriteWaiter *waiter) const;
  void OpenStream();
  void OpenDirectory();
  void OpenOld();
  void Replace();
  bool OldHasOtherNames() const;
  void WriteInPlace();
  void CommitInPlace();
  std::string AbsolutePath() const;
  std::optional<struct stat> ClaimNameNow();
  void CommitReplacement();
  void CloseAll() noexcept;

  FileTarget Target;
  WriteWay Way = WriteWay::Stream;
  Stage Now = Stage::Writing;
  int File = -1;
  int Directory = -1;
  int Newcomer = -1;
  std::optional<Replacement> New;
  // The new program of a file written in place, until the commit.
  int Scratch = -1;
  std::uint64_t Written = 0;
};

// Leaves every file that is still being written as it was: for endings the
// stack does not unwind from (exit() from a lost display). Safe to call more
// than once.
void AbandonUnfinishedFiles();

} // namespace korvane
