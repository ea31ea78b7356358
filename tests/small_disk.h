// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace korvane::testing {

// A small memory file system mounted on a new directory for the object's
// lifetime, where the tests may mount one (as root); Mounted() says whether
// it is there.
class SmallDisk {
public:
  SmallDisk(const std::string &directory, std::size_t kilobytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk &) = delete;
  SmallDisk &operator=(const SmallDisk &) = delete;

  bool Mounted() const { return IsMounted; }
  // Mounts it again read-only, its files kept; false when that fails.
  bool MakeReadOnly();

private:
  std::string Directory;
  bool IsMounted = false;
};

} // namespace korvane::testing
