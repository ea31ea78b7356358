// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/write_behind.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <system_error>
#include <utility>

#include "files/in_out_error.h"
#include "files/text_copy.h"
#include "runtime/worker_thread.h"

namespace korvane {
namespace {

constexpr std::size_t PiecesPerStage = 32;
constexpr std::size_t StagesPerBlock = 32;
constexpr std::size_t BlocksAhead = 4;

// Copies whole 16-byte units to an aligned place past the caches: the
// block's lines were last read by the writer thread, and ordinary stores
// would first have to fetch each of them back from it.
void CopyPastTheCaches(char *to, const char *from, std::size_t length) {
  constexpr std::size_t Unit = sizeof(__m128i);
  if (reinterpret_cast<std::uintptr_t>(to) % Unit != 0 || length % Unit != 0) {
    std::memcpy(to, from, length);
    return;
  }
  for (std::size_t at = 0; at < length; at += Unit)
    _mm_stream_si128(reinterpret_cast<__m128i *>(to + at),
                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + at)));
}

} // namespace

WriteBehind::WriteBehind(FileHandle file, std::size_t pieceSize, WriteWaiter *waiter)
    : File(file), PieceSize(pieceSize), StageBytes(PiecesPerStage * pieceSize),
      BlockBytes(StagesPerBlock * StageBytes), Waiter(waiter),
      Stage(std::make_unique_for_overwrite<char[]>(StageBytes)) {
  Filling = TakeSpare();
  try {
    Thread = StartWorkerThread([this] { WriteOut(); });
  } catch (const std::system_error &) {
    // Written at once, on the caller's thread.
  }
}

WriteBehind::~WriteBehind() { Stop(); }

// Waits on the run's side, telling the waiter (without the lock, since it
// may take its time or throw) whenever a slice passes. The slice ends by the
// clock, as the thread's changes wake the run in it, or else when the
// thread changes nothing for a slice as the system times it; so a clock
// that stands still still lets the waiter be told.
template <typename Done> void WriteBehind::WaitFor(std::unique_lock<std::mutex> &lock, Done done) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::nanoseconds Slice =
      std::chrono::milliseconds(WriteWaiter::SliceMilliseconds);
  Clock::time_point sliceStart = Clock::now();
  while (!done()) {
    const std::uint32_t seen = Changes.Count();
    lock.unlock();
    const std::chrono::nanoseconds passed = std::max(Clock::now() - sliceStart, Clock::duration{0});
    const bool sliceOver = passed >= Slice || !Changes.WaitPast(seen, Slice - passed);
    lock.lock();
    // What was waited for may have come without a change being raised in
    // time (the thread may not have run yet): only a wait still unmet at
    // the slice's end is told.
    if (!sliceOver || done())
      continue;
    lock.unlock();
    if (Waiter != nullptr)
      Waiter->StillWaiting();
    sliceStart = Clock::now();
    lock.lock();
  }
}

// Bytes gather in the stage, which stays in this thread's cache; a full stage
// moves into the block when more bytes come, and a full block is handed
// over then too.
void WriteBehind::Write(const char *bytes, std::size_t length) {
  while (length > 0) {
    if (Staged == StageBytes)
      MoveStage();
    const std::size_t part = std::min(length, StageBytes - Staged);
    CopyText(Stage.get() + Staged, bytes, part);
    Staged += part;
    bytes += part;
    length -= part;
  }
}

void WriteBehind::MoveStage() {
  if (Filling.Size == BlockBytes)
    HandOver();
  CopyPastTheCaches(Filling.Bytes.get() + Filling.Size, Stage.get(), Staged);
  Filling.Size += Staged;
  Staged = 0;
}

void WriteBehind::Drain() {
  if (Staged > 0)
    MoveStage();
  if (Filling.Size > 0)
    HandOver();
  std::unique_lock<std::mutex> lock(Lock);
  WaitFor(lock, [&] { return (Queued.empty() && !Writing) || Failure != 0; });
  ThrowFailure();
}

// The stage starts at a piece's start, since it moves on only when full and
// holds whole pieces; it holds the last bytes handed over.
std::size_t WriteBehind::DrainAllButLast(char *lastPiece) {
  const std::size_t kept = Staged == 0 ? 0 : (Staged - 1) % PieceSize + 1;
  Staged -= kept;
  std::memcpy(lastPiece, Stage.get() + Staged, kept);
  Drain();
  return kept;
}

void WriteBehind::Stop() noexcept {
  {
    const std::lock_guard<std::mutex> lock(Lock);
    Stopping = true;
    Changed.notify_all();
  }
  if (Thread.joinable())
    Thread.join();
}

// The fence makes the block's streamed bytes visible before the block is.
void WriteBehind::HandOver() {
  _mm_sfence();
  if (!Thread.joinable()) {
    Failure = WriteBlock(Filling);
    Filling.Size = 0;
    ThrowFailure();
    return;
  }
  std::unique_lock<std::mutex> lock(Lock);
  WaitFor(lock, [&] { return Queued.size() < BlocksAhead || Failure != 0; });
  ThrowFailure();
  Queued.push_back(std::move(Filling));
  Filling = TakeSpare();
  Changed.notify_all();
}

// The thread: writes the blocks as they come until it is stopped or a call
// fails.
void WriteBehind::WriteOut() {
  for (;;) {
    Block block;
    {
      std::unique_lock<std::mutex> lock(Lock);
      Changed.wait(lock, [&] { return !Queued.empty() || Stopping; });
      if (Stopping)
        return;
      block = std::move(Queued.front());
      Queued.pop_front();
      Writing = true;
      // The queue has room again: a run waiting for it goes on.
      Changes.Raise();
    }
    const int failure = WriteBlock(block);
    const std::lock_guard<std::mutex> lock(Lock);
    Writing = false;
    block.Size = 0;
    Spares.push_back(std::move(block));
    Failure = failure;
    Changes.Raise();
    if (failure != 0)
      return;
  }
}

void WriteBehind::ThrowFailure() const {
  if (Failure != 0)
    throw CallFailure("write", Failure);
}

WriteBehind::Block WriteBehind::TakeSpare() {
  if (Spares.empty())
    return {std::make_unique_for_overwrite<char[]>(BlockBytes), 0};
  Block block = std::move(Spares.back());
  Spares.pop_back();
  return block;
}

} // namespace korvane
