// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standard_text.h"

#include <algorithm>
#include <cerrno>

namespace korvane {
namespace {

// The C library's name for why a write failed.
int ErrorNumber(DWORD error) {
  switch (error) {
  case ERROR_BROKEN_PIPE:
  case ERROR_NO_DATA:
    return EPIPE;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_INVALID_HANDLE:
    return EBADF;
  default:
    return EIO;
  }
}

bool WriteBytes(HANDLE handle, const std::string &bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    if (!WriteFile(handle, bytes.data() + done, size, &written, nullptr) || written == 0) {
      errno = ErrorNumber(GetLastError());
      return false;
    }
    done += written;
  }
  return true;
}

} // namespace

std::string Utf8(std::wstring_view text) {
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, converted.data(), size, nullptr, nullptr);
  return converted;
}

std::string WithWindowsLineEnds(std::string_view text) {
  std::string ended;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r'))
      ended += '\r';
    ended += text[at];
  }
  return ended;
}

bool WriteText(HANDLE handle, std::string_view text) {
  return WriteBytes(handle, WithWindowsLineEnds(text));
}

bool WriteStandardText(StandardStream stream, std::string_view text) {
  return WriteText(
      GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), text);
}

} // namespace korvane
