// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Takes a write lock of each kind on the open file, an OFD record lock over
// the whole file and a BSD flock, without waiting; false when another program
// holds either kind (shared or exclusive, POSIX or OFD). The descriptor must
// be open for writing. Other failures throw InOutError.
bool LockBothWays(int descriptor);

// Whether no program holds a lock of either kind on the open file; takes
// the flock when none does.
bool NobodyHoldsALock(int descriptor);

} // namespace korvane
