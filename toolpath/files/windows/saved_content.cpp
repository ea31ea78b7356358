// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/saved_content.h"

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
HANDLE ScratchFile() {
  wchar_t directory[MAX_PATH + 1];
  const DWORD length = Calls().GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH)
    return nullptr;
  const std::wstring path = std::wstring(directory, length) + L"korvane-saved" + ReplacementName();
  const HANDLE file = Calls().CreateFileW(
      path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

void Rewind(HANDLE file) {
  Check(Calls().SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN));
}

void WriteAll(HANDLE to, const char *bytes, DWORD length) {
  while (length > 0) {
    DWORD written = 0;
    Check(Calls().WriteFile(to, bytes, length, &written, nullptr));
    if (written == 0)
      throw InOutError(InOutNumberFor(ERROR_WRITE_FAULT));
    bytes += written;
    length -= written;
  }
}

// Hands every chunk from the file's current position to its end to `take`.
template <typename Take> void ReadRest(HANDLE from, Take take) {
  std::vector<char> chunk(Chunk);
  for (;;) {
    DWORD got = 0;
    Check(Calls().ReadFile(from, chunk.data(), Chunk, &got, nullptr));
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
        ReadRest(file, [&](const char *bytes, DWORD length) { WriteAll(Copy, bytes, length); });
        return;
      } catch (const InOutError &) {
        Calls().CloseHandle(Copy);
        Copy = nullptr;
        Rewind(file);
      }
    }
    ReadRest(file, [&](const char *bytes, DWORD length) { InMemory.append(bytes, length); });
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

// The old bytes are written over the file's start before it is cut to
// their length, so no moment holds less than they need.
void SavedContent::RestoreInto(FileHandle file) const {
  Rewind(file);
  if (Copy != nullptr) {
    Rewind(Copy);
    ReadRest(Copy, [&](const char *bytes, DWORD length) { WriteAll(file, bytes, length); });
  } else {
    for (std::size_t at = 0; at < InMemory.size(); at += Chunk) {
      const std::size_t left = InMemory.size() - at;
      WriteAll(file, InMemory.data() + at, static_cast<DWORD>(left < Chunk ? left : Chunk));
    }
  }
  Check(Calls().SetEndOfFile(file));
  Check(Calls().FlushFileBuffers(file));
}

} // namespace korvane
