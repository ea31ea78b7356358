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

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// A console shows characters, whatever its code page: the text goes to it
// as the UTF-16 it keeps.
bool WriteCharacters(HANDLE console, const std::wstring &characters) {
  for (std::size_t done = 0; done < characters.size();) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(characters.size() - done, 8192));
    if (!WriteConsoleW(console, characters.data() + done, size, &written, nullptr) ||
        written == 0) {
      errno = EIO;
      return false;
    }
    done += written;
  }
  return true;
}

} // namespace

std::wstring Utf16(std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring converted(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, converted.data(), size);
  return converted;
}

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
  const std::string ended = WithWindowsLineEnds(text);
  return IsConsole(handle) ? WriteCharacters(handle, Utf16(ended)) : WriteBytes(handle, ended);
}

bool WriteStandardText(StandardStream stream, std::string_view text) {
  return WriteText(
      GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), text);
}

} // namespace korvane
