// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/standard_descriptors.h"

#include <cerrno>
#include <fcntl.h>

namespace korvane {

// A closed standard descriptor is taken by /dev/null opened the wrong way
// round, standard input for writing and the outputs for reading: a program
// file or a pipe of Korvane's own can then never stand where messages go,
// and reading or writing there still fails with EBADF, as on a closed one.
// Taken in order from 0, each open gets the number it stands for; the
// descriptors stay open across exec, so the window program has them too.
void KeepStandardDescriptorsTaken() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
      ::open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
  }
}

} // namespace korvane
