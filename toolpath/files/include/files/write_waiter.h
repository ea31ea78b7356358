// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Told while a write waits for a slow reader at the other end of a pipe or
// device: about every SliceMilliseconds and whenever a signal interrupts
// the wait; and once more when a regular file is whole on the disk but has
// not yet taken its name. May end the run by throwing. The slice is short
// because the window answers a screen reader's questions only when it is
// told: each question waits for the next slice.
class WriteWaiter {
public:
  static constexpr int SliceMilliseconds = 10;

  virtual ~WriteWaiter() = default;
  virtual void StillWaiting() = 0;
};

} // namespace korvane
