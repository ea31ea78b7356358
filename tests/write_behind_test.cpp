// SPDX-License-Identifier: GPL-3.0-or-later
// How far the run may get ahead of a regular file's writes.
#include "files/write_behind.h"

#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <unistd.h>

#include "tests/scratch_directory.h"
#include "tests/system_call_faults.h"

namespace korvane {
namespace {

// Writes that wait at a gate the test opens; the test can ask whether one
// is waiting there.
class WriteGate {
public:
  static SystemCalls Calls(const SystemCalls &base) {
    Base = base;
    SystemCalls calls = base;
    calls.Write = [](int descriptor, const void *bytes, size_t length) {
      {
        std::unique_lock<std::mutex> lock(Lock);
        Waiting = true;
        Changed.wait(lock, [] { return Open; });
      }
      return Base.Write(descriptor, bytes, length);
    };
    return calls;
  }

  static bool WriteWaiting() {
    const std::lock_guard<std::mutex> lock(Lock);
    return Waiting;
  }

  static void OpenGate() {
    const std::lock_guard<std::mutex> lock(Lock);
    Open = true;
    Changed.notify_all();
  }

private:
  static inline SystemCalls Base;
  static inline std::mutex Lock;
  static inline std::condition_variable Changed;
  static inline bool Waiting = false;
  static inline bool Open = false;
};

struct RunStopped {};

// Stops the run the first time it waits while the writer is held at the
// gate, and lets the writer go; a wait before the writer has even reached
// the gate (a slow start on a busy machine) is waited out.
class StopWhenHeld : public WriteWaiter {
public:
  void StillWaiting() override {
    if (!WriteGate::WriteWaiting())
      return;
    WriteGate::OpenGate();
    throw RunStopped{};
  }
};

// docs/files.md promises that the run works at most 772 KiB ahead of the
// writes: the block being written, four waiting and one filling (128 KiB
// each) and the 4 KiB the run gathers lines in.
TEST(WriteBehind, TheRunWorksAtMost772KiBAheadOfTheWrites) {
  testing::ScratchDirectory scratch;
  const int file = open("ahead.tap", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_NE(file, -1);
  const std::string line(128, 'x');
  std::size_t handedOver = 0;
  {
    const testing::CallsInUse gated(WriteGate::Calls(LibraryCalls()));
    StopWhenHeld waiter;
    WriteBehind writer(file, 128, &waiter);
    try {
      for (; handedOver < 4 * 1024 * 1024; handedOver += line.size())
        writer.Write(line.data(), line.size());
    } catch (const RunStopped &) {
    }
    WriteGate::OpenGate();
  }
  close(file);
  EXPECT_EQ(handedOver, 772u * 1024);
}

} // namespace
} // namespace korvane
