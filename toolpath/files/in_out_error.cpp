// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/in_out_error.h"

#include <cerrno>

namespace korvane {
namespace {

std::string InOutText(int number) {
  switch (number) {
  case 2:
    return "File not found";
  case 3:
    return "Invalid filename";
  case 4:
    return "Too many open files";
  case 5:
    return "File access denied";
  case 100:
    return "Read beyond end of file";
  case 101:
    return "Disk full";
  case 106:
    return "Invalid numeric input";
  default:
    return "I/O error " + std::to_string(number);
  }
}

} // namespace

InOutError::InOutError(int number) : std::runtime_error(InOutText(number)), Code(number) {}

int InOutNumberFor(int errnoValue) {
  switch (errnoValue) {
  case ENOENT:
  case ENXIO: // a pipe that nobody reads, a device that is not there
    return FileNotFound;
  case ENOTDIR:
  case ENAMETOOLONG:
  case ELOOP:
    return InvalidFilename;
  case EMFILE:
  case ENFILE:
    return TooManyOpenFiles;
  case EACCES:
  case EPERM:
  case EISDIR:
  case EROFS:
  case ETXTBSY:
    return FileAccessDenied;
  case ENOSPC:
  case EDQUOT:
    return DiskFull;
  case EFBIG:
    return FileTooLarge;
  default:
    return UnmappedBase + errnoValue;
  }
}

} // namespace korvane
