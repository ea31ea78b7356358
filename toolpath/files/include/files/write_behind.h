// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "files/file_handle.h"
#include "files/write_waiter.h"
#include "runtime/change_signal.h"

namespace korvane {

// A regular file's bytes handed to the operating system by a thread of its
// own while the run goes on, in the order they came: one write call per
// piece of `pieceSize` bytes (the last piece may be shorter), exactly the
// calls the run would have made itself. Where the system can, each block
// written is sent on towards the disk at once, so that the sync that ends
// the file finds little left to do.
// The thread's first failure is thrown, as InOutError, by the next Write
// that hands over a block or by Drain; nothing handed over after it is
// written. While the run waits for the thread (the blocks ahead of it are
// all taken, or Drain waits for the last ones), the waiter is told about
// every slice, so the run can still be stopped. Where no thread can be
// started, the blocks are written at once.
class WriteBehind {
public:
  WriteBehind(FileHandle file, std::size_t pieceSize, WriteWaiter *waiter);
  ~WriteBehind();
  WriteBehind(const WriteBehind &) = delete;
  WriteBehind &operator=(const WriteBehind &) = delete;

  void Write(const char *bytes, std::size_t length);
  // Returns when every byte handed over is written.
  void Drain();
  // Keeps back the last piece (the one that holds the last byte handed
  // over), copying it to `lastPiece`, and returns when every piece before it
  // is written; returns the length of the piece kept back.
  std::size_t DrainAllButLast(char *lastPiece);
  // Ends the thread between two pieces; what it has not written is
  // dropped. Returns when the thread makes no more calls.
  void Stop() noexcept;

private:
  struct Block {
    std::unique_ptr<char[]> Bytes;
    std::size_t Size = 0;
  };

  void MoveStage();
  void HandOver();
  template <typename Done> void WaitFor(std::unique_lock<std::mutex> &lock, Done done);
  void WriteOut();
  // The system's own part, in a file of each system's
  // (write_behind_block.cpp): writes one block, returning the system's
  // code of a failed call, or 0.
  int WriteBlock(const Block &block);
  void ThrowFailure() const;
  Block TakeSpare();

  // What the run changes for every line it hands over lies on cache lines
  // of its own, apart from what the writer thread reads for every piece it
  // writes; sharing a line would pass it between the two cores each time.
  static constexpr std::size_t CacheLine = 64;

  const FileHandle File;
  const std::size_t PieceSize;
  const std::size_t StageBytes;
  const std::size_t BlockBytes;
  WriteWaiter *const Waiter;
  alignas(CacheLine) std::unique_ptr<char[]> Stage;
  std::size_t Staged = 0;
  Block Filling;
  alignas(CacheLine) std::uint64_t Written = 0;
  std::mutex Lock;
  // The run's changes, which the thread waits for, and the thread's, which
  // the run waits for.
  std::condition_variable Changed;
  ChangeSignal Changes;
  std::deque<Block> Queued;
  std::vector<Block> Spares;
  bool Writing = false;
  std::atomic<bool> Stopping = false;
  int Failure = 0;
  std::thread Thread;
};

} // namespace korvane
