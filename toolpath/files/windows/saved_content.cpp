// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/saved_content.h"

#include <string>
#include <vector>

#include "files/call_check.h"
#include "files/in_out_error.h"
#include "files/leftovers.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

constexpr DWORD Chunk = 65536;

// A new hidden file in the user's temporary directory, open to this process
// alone and removed by the system when it is closed, even by a killed run;
// null where none can be made.
// The user's temporary directory, ending in a backslash; "" where there is
// none.
std::wstring TemporaryDirectory() {
  wchar_t directory[MAX_PATH + 1];
  const DWORD length = Calls().GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH)
    return L"";
  return {directory, length};
}

HANDLE ScratchFile() {
  const std::wstring directory = TemporaryDirectory();
  if (directory.empty())
    return nullptr;
  const std::wstring path = directory + L"korvane-saved" + ReplacementName();
  const HANDLE file = Calls().CreateFileW(
      path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

std::string Utf8Of(const std::wstring &text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0)
    return "";
  std::string converted(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, converted.data(), size, nullptr, nullptr);
  converted.pop_back();
  return converted;
}

// The first of base, base-2, base-3, ... that nothing holds yet (an earlier
// process of the same number may have left one); "" when a hundred are held.
std::wstring FreeKeptName(const std::wstring &base) {
  constexpr int Tries = 100;
  for (int tried = 1; tried <= Tries; ++tried) {
    const std::wstring name = tried == 1 ? base : base + L"-" + std::to_wstring(tried);
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES)
      return name;
  }
  return L"";
}

void Rewind(HANDLE file) {
  Check("SetFilePointerEx", Calls().SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN));
}

void WriteAll(HANDLE to, const char *bytes, DWORD length) {
  while (length > 0) {
    DWORD written = 0;
    Check("WriteFile", Calls().WriteFile(to, bytes, length, &written, nullptr));
    if (written == 0)
      throw CallFailure("WriteFile", ERROR_WRITE_FAULT);
    bytes += written;
    length -= written;
  }
}

// Hands every chunk from the file's current position to its end to `take`.
template <typename Take> void ReadRest(HANDLE from, Take take) {
  std::vector<char> chunk(Chunk);
  for (;;) {
    DWORD got = 0;
    Check("ReadFile", Calls().ReadFile(from, chunk.data(), Chunk, &got, nullptr));
    if (got == 0)
      return;
    take(chunk.data(), got);
  }
}

} // namespace

SavedContent::SavedContent(FileHandle file) : Copy(ScratchFile()) {
  try {
    Rewind(file);
    if (Copy != nullptr) {
      try {
        ReadRest(file, [&](const char *bytes, DWORD length) {
          WriteAll(Copy, bytes, length);
          SavedLength += length;
        });
        return;
      } catch (const InOutError &) {
        Calls().CloseHandle(Copy);
        Copy = nullptr;
        Rewind(file);
      }
    }
    ReadRest(file, [&](const char *bytes, DWORD length) { InMemory.append(bytes, length); });
    SavedLength = InMemory.size();
  } catch (...) {
    if (Copy != nullptr)
      Calls().CloseHandle(Copy);
    throw;
  }
}

SavedContent::~SavedContent() {
  if (Copy != nullptr)
    Calls().CloseHandle(Copy);
}

void SavedContent::WriteSavedBytes(HANDLE to) const {
  if (Copy != nullptr) {
    Rewind(Copy);
    ReadRest(Copy, [&](const char *bytes, DWORD length) { WriteAll(to, bytes, length); });
    return;
  }
  for (std::size_t at = 0; at < InMemory.size(); at += Chunk) {
    const std::size_t left = InMemory.size() - at;
    WriteAll(to, InMemory.data() + at, static_cast<DWORD>(left < Chunk ? left : Chunk));
  }
}

// The old bytes are written over the file's start before it is cut to
// their length, so no moment holds less than they need.
void SavedContent::RestoreInto(FileHandle file) const {
  Rewind(file);
  WriteSavedBytes(file);
  Check("SetEndOfFile", Calls().SetEndOfFile(file));
  Check("FlushFileBuffers", Calls().FlushFileBuffers(file));
}

std::string SavedContent::Keep(const std::wstring &filePath) const noexcept {
  try {
    const std::wstring directory = TemporaryDirectory();
    if (directory.empty())
      return "";
    const std::wstring base = directory + filePath.substr(filePath.find_last_of(L"\\/") + 1) +
                              L".korvane-old-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring name = FreeKeptName(base);
    if (name.empty())
      return "";
    const HANDLE kept = Calls().CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (kept == INVALID_HANDLE_VALUE)
      return "";
    try {
      WriteSavedBytes(kept);
      Check("FlushFileBuffers", Calls().FlushFileBuffers(kept));
    } catch (...) {
      Calls().CloseHandle(kept);
      Calls().DeleteFileW(name.c_str());
      return "";
    }
    Calls().CloseHandle(kept);
    return Utf8Of(name);
  } catch (...) {
    return "";
  }
}

} // namespace korvane
