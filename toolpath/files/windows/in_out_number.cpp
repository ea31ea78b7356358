// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/in_out_error.h"

#include <array>
#include <windows.h>

namespace korvane {
namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which the compiler's headers may lack.
constexpr DWORD DiskQuotaExceeded = 1295;

// The system's codes that mean what another number already says; every
// other code is its own number.
struct InOutMeaning {
  InOutNumber Number;
  std::array<DWORD, 4> Codes;
};

constexpr InOutMeaning Meanings[] = {
    {InvalidFilename,
     {ERROR_INVALID_NAME, ERROR_BAD_PATHNAME, ERROR_FILENAME_EXCED_RANGE,
      ERROR_NO_UNICODE_TRANSLATION}},
    {FileAccessDenied, {ERROR_WRITE_PROTECT}},
    // A part of the file that another program locked; a file that another
    // program's handle keeps from being replaced.
    {SharingViolation, {ERROR_LOCK_VIOLATION, ERROR_UNABLE_TO_REMOVE_REPLACED}},
    {NoSpaceLeft, {ERROR_HANDLE_DISK_FULL, DiskQuotaExceeded}},
};

} // namespace

int InOutNumberFor(int systemError) {
  for (const InOutMeaning &meaning : Meanings) {
    for (const DWORD code : meaning.Codes) {
      if (code != 0 && code == static_cast<DWORD>(systemError))
        return meaning.Number;
    }
  }
  return systemError;
}

} // namespace korvane
