#pragma once

#include <cstddef>

namespace korvane {

// A text file written through a 128-byte buffer that is handed to the
// operating system whenever it is full and once more on Close; ending a line
// forces nothing. Every operation is checked at once and a failure throws
// InOutError.
class TextFile {
public:
  static constexpr std::size_t BufferSize = 128;

  // Creates the file, or replaces and truncates an existing one. The file is
  // locked against other writers first (another program's write lock gives
  // I/O error 32 and leaves the file as it was); a regular file without any
  // write permission is refused as read-only.
  explicit TextFile(const char *name);
  ~TextFile();
  TextFile(const TextFile &) = delete;
  TextFile &operator=(const TextFile &) = delete;

  void Write(const char *text, std::size_t length);
  // Writes the rest of the buffer and closes the file.
  void Close();

private:
  void Flush();

  int Descriptor = -1;
  char Buffer[BufferSize];
  std::size_t Used = 0;
};

} // namespace korvane
