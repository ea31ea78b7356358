// SPDX-License-Identifier: GPL-3.0-or-later
// The durable floor of any run, as a process of its own: the bytes of a
// program already formatted (read from a file into memory first), written
// in 128-byte write(2) calls into an unnamed file in the directory, synced,
// linked under a temporary name, renamed over quelm.tap and the directory
// synced: plain system calls and nothing else.
//   durable_floor BYTES DIRECTORY
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t Piece = 128;

bool WriteDurably(const std::string &bytes, int directory) {
  const int file = openat(directory, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0644);
  if (file == -1)
    return false;
  for (std::size_t at = 0; at < bytes.size(); at += Piece) {
    const std::size_t piece = std::min(Piece, bytes.size() - at);
    if (write(file, bytes.data() + at, piece) != static_cast<ssize_t>(piece))
      return false;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  return fsync(file) == 0 &&
         linkat(AT_FDCWD, self.c_str(), directory, ".floor", AT_SYMLINK_FOLLOW) == 0 &&
         renameat(directory, ".floor", directory, "quelm.tap") == 0 && fsync(directory) == 0 &&
         close(file) == 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fputs("usage: durable_floor BYTES DIRECTORY\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int directory = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return directory != -1 && WriteDurably(bytes, directory) ? 0 : 1;
}
