// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unnamed_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace korvane::testing {

int UnnamedCopy(const std::string &bytes) {
  const int file = open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  EXPECT_NE(file, -1);
  EXPECT_EQ(pwrite(file, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  return file;
}

} // namespace korvane::testing
