// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/in_out_error.h"

#include <array>
#include <string>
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

// The system's message for a code in the given language, without its line
// end and full stop; "" when it has none in that language.
std::string MessageIn(DWORD code, DWORD language) {
  wchar_t text[512];
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                     language, text, static_cast<DWORD>(std::size(text)), nullptr);
  std::wstring message(text, length);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L'.' || message.back() == L' '))
    message.pop_back();
  if (message.empty())
    return "";
  const int size = WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()), bytes.data(),
                      size, nullptr, nullptr);
  return bytes;
}

} // namespace

// English where the system has it, as on the other systems; else the
// user's language; else the code itself.
std::string SystemErrorText(int systemError) {
  const auto code = static_cast<DWORD>(systemError);
  std::string text = MessageIn(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (text.empty())
    text = MessageIn(code, 0);
  return text.empty() ? "error " + std::to_string(systemError) : text;
}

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
