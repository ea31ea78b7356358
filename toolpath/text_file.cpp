#include "toolpath/text_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolpath/in_out_error.h"

namespace korvane {
namespace {

[[noreturn]] void ThrowLastError() { throw InOutError(InOutNumberFor(errno)); }

[[noreturn]] void CloseAndThrow(int descriptor, int number) {
  ::close(descriptor);
  throw InOutError(number);
}

bool WriteLockRefused(int descriptor) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(descriptor, F_OFD_SETLK, &lock) == -1 && (errno == EAGAIN || errno == EACCES);
}

bool MarkedReadOnly(const struct stat &status) {
  return S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

TextFile::TextFile(const char *name) {
  const int descriptor = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor == -1)
    ThrowLastError();
  struct stat status {};
  if (::fstat(descriptor, &status) == -1)
    CloseAndThrow(descriptor, InOutNumberFor(errno));
  if (MarkedReadOnly(status))
    CloseAndThrow(descriptor, FileAccessDenied);
  if (WriteLockRefused(descriptor))
    CloseAndThrow(descriptor, SharingViolation);
  if (S_ISREG(status.st_mode) && ::ftruncate(descriptor, 0) == -1)
    CloseAndThrow(descriptor, InOutNumberFor(errno));
  Descriptor = descriptor;
}

TextFile::~TextFile() {
  if (Descriptor != -1)
    ::close(Descriptor);
}

void TextFile::Write(const char *text, std::size_t length) {
  if (length < BufferSize - Used) {
    std::memcpy(Buffer + Used, text, length);
    Used += length;
    return;
  }
  while (length > 0) {
    const std::size_t room = BufferSize - Used;
    const std::size_t part = length < room ? length : room;
    std::memcpy(Buffer + Used, text, part);
    Used += part;
    text += part;
    length -= part;
    if (Used == BufferSize)
      Flush();
  }
}

void TextFile::Flush() {
  std::size_t done = 0;
  while (done < Used) {
    const ssize_t written = ::write(Descriptor, Buffer + done, Used - done);
    if (written == -1 && errno == EINTR)
      continue;
    if (written == -1)
      ThrowLastError();
    done += static_cast<std::size_t>(written);
  }
  Used = 0;
}

void TextFile::Close() {
  Flush();
  const int descriptor = Descriptor;
  Descriptor = -1;
  if (::close(descriptor) == -1)
    ThrowLastError();
}

} // namespace korvane
