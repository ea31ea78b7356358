// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/rollback_journal.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/journal_form.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

// The blocks copied, and hashed: whole ones but the last.
constexpr DWORD BlockBytes = 1 << 20;
constexpr std::wstring_view JournalEnd = L".journal";
constexpr std::wstring_view TornEnd = L".journal-new";

// Closes the handle it holds as it goes.
class HeldHandle {
public:
  explicit HeldHandle(HANDLE handle) : Handle(handle) {}
  ~HeldHandle() {
    if (Handle != INVALID_HANDLE_VALUE)
      Calls().CloseHandle(Handle);
  }
  HeldHandle(const HeldHandle &) = delete;
  HeldHandle &operator=(const HeldHandle &) = delete;
  HANDLE Get() const { return Handle; }

private:
  HANDLE Handle;
};

std::string Utf8Of(const std::wstring &text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                      size, nullptr, nullptr);
  return converted;
}

// A path as the user writes it: without the prefix that lifts the length
// limit ("\\?\", "\\?\UNC\").
std::wstring ShownPath(const std::wstring &path) {
  constexpr std::wstring_view Unc = LR"(\\?\UNC\)";
  constexpr std::wstring_view Long = LR"(\\?\)";
  if (path.compare(0, Unc.size(), Unc) == 0)
    return LR"(\\)" + path.substr(Unc.size());
  if (path.compare(0, Long.size(), Long) == 0)
    return path.substr(Long.size());
  return path;
}

std::wstring Hex(std::uint64_t value) {
  constexpr const wchar_t *Digits = L"0123456789abcdef";
  std::wstring text;
  do
    text.insert(text.begin(), Digits[value & 15]);
  while ((value >>= 4) != 0);
  return text;
}

bool EndsWith(const std::wstring &name, std::wstring_view end) {
  return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// %LOCALAPPDATA%, the user's own local application data.
std::wstring LocalApplicationData() {
  const DWORD needed = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  std::wstring local(needed, L'\0');
  const DWORD length = needed == 0 ? 0 : GetEnvironmentVariableW(L"LOCALAPPDATA", local.data(), needed);
  if (length == 0 || length >= needed)
    throw InOutError(FileNotFound);
  local.resize(length);
  return local;
}

std::wstring JournalDirectory() { return LocalApplicationData() + L"\\korvane\\journals"; }

// Makes the directory of journals and its parent where they are missing;
// they take the access of the user's profile.
std::wstring MadeJournalDirectory() {
  const std::wstring directory = JournalDirectory();
  for (const std::wstring &made : {directory.substr(0, directory.rfind(L'\\')), directory})
    if (!Calls().CreateDirectoryW(made.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      ThrowLastError("CreateDirectoryW", Utf8Of(made));
  return directory;
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// How many bytes were read at the offset: 0 at the file's end.
DWORD ReadAt(HANDLE from, char *bytes, DWORD length, std::uint64_t offset) {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  if (!Calls().ReadFile(from, bytes, length, &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
    ThrowLastError("ReadFile");
  return got;
}

// (path: as in FailedCall.)
void WriteAllAt(HANDLE to, const char *bytes, std::size_t length, std::uint64_t offset,
                const std::string &path = "") {
  while (length > 0) {
    OVERLAPPED at = At(offset);
    DWORD written = 0;
    Check("WriteFile",
          Calls().WriteFile(to, bytes, static_cast<DWORD>(std::min<std::size_t>(length, BlockBytes)),
                            &written, &at),
          path);
    if (written == 0)
      throw CallFailure("WriteFile", ERROR_WRITE_FAULT, path);
    bytes += written;
    length -= written;
    offset += written;
  }
}

// Hands `length` bytes of the file from `offset` on to `use`, a block at a
// time; a file that ends sooner is one that another program cut.
template <typename Use>
void ForEachBlock(HANDLE from, std::uint64_t offset, std::uint64_t length, Use use) {
  const std::unique_ptr<char[]> block(new char[BlockBytes]);
  for (DWORD filled = 0; length > 0;) {
    const auto want = static_cast<DWORD>(std::min<std::uint64_t>(BlockBytes - filled, length));
    const DWORD got = ReadAt(from, block.get() + filled, want, offset);
    if (got == 0)
      throw InOutError(SharingViolation);
    filled += got;
    offset += got;
    length -= got;
    if (filled == BlockBytes || length == 0)
      use(block.get(), std::exchange(filled, 0));
  }
}

// Up to `length` bytes from `offset` on, fewer where the file ends first.
std::string ReadSome(HANDLE from, std::uint64_t offset, std::uint64_t length) {
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const DWORD read =
        ReadAt(from, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), offset + got);
    if (read == 0)
      break;
    got += read;
  }
  bytes.resize(got);
  return bytes;
}

std::string BytesOf(const std::wstring &path) {
  return {reinterpret_cast<const char *>(path.data()), path.size() * sizeof(wchar_t)};
}

// A journal's header and path, when its form and length are a journal's
// and its checksum is that of its header and bytes.
bool ReadWhole(HANDLE journal, JournalHeader &header, std::wstring &path) {
  if (ReadAt(journal, reinterpret_cast<char *>(&header), sizeof header, 0) != sizeof header ||
      !HeaderFits(header, LengthOf(journal)) || header.PathLength % sizeof(wchar_t) != 0)
    return false;
  const std::string pathBytes = ReadSome(journal, sizeof header, header.PathLength);
  if (pathBytes.size() != header.PathLength)
    return false;
  path.assign(reinterpret_cast<const wchar_t *>(pathBytes.data()),
              pathBytes.size() / sizeof(wchar_t));
  JournalHeader hashed = header;
  hashed.Checksum = 0;
  const std::string start = JournalStart(hashed, pathBytes) +
                            ReadSome(journal, sizeof header + pathBytes.size(), header.KeptNew);
  std::uint64_t sum = JournalHash(JournalHashStart, start.data(), start.size());
  ForEachBlock(journal, start.size(), header.OldLength,
               [&](const char *bytes, std::size_t length) { sum = JournalHash(sum, bytes, length); });
  return sum == header.Checksum;
}

// Whether the file holds what a cut-off run can have left (see
// WhatACutOffRunLeft).
bool LeftByACutOffRun(HANDLE file, HANDLE journal, const JournalHeader &header) {
  const std::uint64_t kept = sizeof header + header.PathLength;
  return WhatACutOffRunLeft(
      LengthOf(file), ReadSome(file, 0, KeptNewBytes), header,
      ReadSome(journal, kept, header.KeptNew),
      ReadSome(journal, kept + header.KeptNew,
               std::min<std::uint64_t>(KeptNewBytes, header.OldLength)));
}

// Whether the file's directory is on the journal's volume: where it is not
// (the volume not there, or another one in its place), the file may come
// back.
bool DirectoryOnTheVolume(const std::wstring &path, const JournalHeader &header) {
  const std::wstring directory = path.substr(0, path.find_last_of(L"\\/") + 1);
  const HeldHandle opened{Calls().CreateFileW(
      directory.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  return opened.Get() != INVALID_HANDLE_VALUE && StatusOf(opened.Get()).Volume == header.Device;
}

// What a start does with a journal that no live run holds.
enum class Verdict { RolledBack, Stale, Later };

// The file is found again by its path, and must be the very file, shut to
// other writers, with what a cut-off run left in it. A file that is gone
// from a directory still on its volume, another file in its place, or the
// same file with other bytes in it now, is left alone and the journal goes;
// a file out of reach (its volume not there, or there under another serial
// number: then its index and its bytes must tell it), one that another
// program holds, or one that cannot be opened now, waits for a later start.
Verdict RollBackFrom(HANDLE journal, std::wstring &path) {
  JournalHeader header{};
  if (!ReadWhole(journal, header, path))
    return Verdict::Stale;
  const HeldHandle file{Calls().CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.Get() == INVALID_HANDLE_VALUE) {
    const bool gone = GetLastError() == ERROR_FILE_NOT_FOUND;
    return gone && DirectoryOnTheVolume(path, header) ? Verdict::Stale : Verdict::Later;
  }
  const FileStatus status = StatusOf(file.Get());
  const bool sameVolume = status.Volume == header.Device;
  if ((status.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || status.Index != header.Inode)
    return sameVolume ? Verdict::Stale : Verdict::Later;
  if (!LeftByACutOffRun(file.Get(), journal, header))
    return sameVolume ? Verdict::Stale : Verdict::Later;
  CopyOver(journal, sizeof header + header.PathLength + header.KeptNew, file.Get(),
           header.OldLength);
  return Verdict::RolledBack;
}

void MarkRemoved(HANDLE file, const std::string &path) {
  FILE_DISPOSITION_INFO removed{};
  removed.DeleteFile = TRUE;
  Check("SetFileInformationByHandle",
        Calls().SetFileInformationByHandle(file, FileDispositionInfo, &removed, sizeof removed),
        path);
}

// A journal, or a torn one under its temporary name, that no live run
// holds (a live run's open handle refuses this one, which shares no
// writing). It is removed through the handle that read it, so that no
// journal put under its name meanwhile goes instead.
bool RollBackOne(const std::wstring &directory, const std::wstring &name, std::wstring &path) {
  const bool journal = EndsWith(name, JournalEnd);
  if (!journal && !EndsWith(name, TornEnd))
    return false;
  const std::wstring full = directory + L"\\" + name;
  const HeldHandle opened{Calls().CreateFileW(full.c_str(), GENERIC_READ | DELETE,
                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
  if (opened.Get() == INVALID_HANDLE_VALUE)
    return false;
  const Verdict verdict = journal ? RollBackFrom(opened.Get(), path) : Verdict::Stale;
  if (verdict == Verdict::Later)
    return false;
  MarkRemoved(opened.Get(), Utf8Of(full));
  return verdict == Verdict::RolledBack;
}

std::vector<std::wstring> NamesIn(const std::wstring &directory) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = Calls().FindFirstFileExW((directory + L"\\*").c_str(), FindExInfoBasic,
                                                 &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do
    names.emplace_back(found.cFileName);
  while (Calls().FindNextFileW(search, &found));
  Calls().FindClose(search);
  return names;
}

} // namespace

void CopyOver(FileHandle from, std::uint64_t fromOffset, FileHandle to, std::uint64_t length) {
  std::uint64_t at = 0;
  ForEachBlock(from, fromOffset, length, [&](const char *bytes, std::size_t size) {
    WriteAllAt(to, bytes, size, std::exchange(at, at + size));
  });
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(length);
  Check("SetFilePointerEx", Calls().SetFilePointerEx(to, end, nullptr, FILE_BEGIN));
  Check("SetEndOfFile", Calls().SetEndOfFile(to));
  Check("FlushFileBuffers", Calls().FlushFileBuffers(to));
}

// Until it is moved into place, the journal is a torn one to any start
// that finds it no longer held.
RollbackJournal::RollbackJournal(FileHandle file, const std::wstring &path,
                                 FileHandle replacement) {
  const FileStatus status = StatusOf(file);
  Path = MadeJournalDirectory() + L"\\" + Hex(status.Volume) + L"-" + Hex(status.Index) +
         std::wstring(JournalEnd);
  const std::wstring named = Path + L"-new";
  Journal = CheckHandle("CreateFileW",
                        Calls().CreateFileW(named.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                            FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr),
                        Utf8Of(named));
  try {
    const std::uint64_t newLength = LengthOf(replacement);
    const std::string newStart =
        ReadSome(replacement, 0, std::min<std::uint64_t>(KeptNewBytes, newLength));
    const std::string pathBytes = BytesOf(path);
    JournalHeader header{JournalMagic, 0,         status.Volume,     status.Index,
                         LengthOf(file), newLength, pathBytes.size(), newStart.size()};
    const std::string start = JournalStart(header, pathBytes) + newStart;
    WriteAllAt(Journal, start.data(), start.size(), 0, Utf8Of(named));
    header.Checksum = JournalHash(JournalHashStart, start.data(), start.size());
    std::uint64_t at = start.size();
    ForEachBlock(file, 0, header.OldLength, [&](const char *bytes, std::size_t length) {
      header.Checksum = JournalHash(header.Checksum, bytes, length);
      WriteAllAt(Journal, bytes, length, std::exchange(at, at + length), Utf8Of(named));
    });
    Start = start.size();
    OldLength = header.OldLength;
    WriteAllAt(Journal, reinterpret_cast<const char *>(&header.Checksum), sizeof header.Checksum,
               offsetof(JournalHeader, Checksum), Utf8Of(named));
    Check("FlushFileBuffers", Calls().FlushFileBuffers(Journal), Utf8Of(named));
    if (!Calls().MoveFileExW(named.c_str(), Path.c_str(), MOVEFILE_WRITE_THROUGH)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS)
        throw InOutError(SharingViolation);
      ThrowLastError("MoveFileExW", Utf8Of(named));
    }
  } catch (...) {
    Calls().DeleteFileW(named.c_str());
    Calls().CloseHandle(Journal);
    throw;
  }
}

RollbackJournal::~RollbackJournal() {
  if (Journal != nullptr)
    Calls().CloseHandle(Journal);
}

void RollbackJournal::PutBack(FileHandle file) const { CopyOver(Journal, Start, file, OldLength); }

// Removed by its name (its handle shares removal), the journal goes as its
// handle closes, which releases the handle even where it reports a failure.
void RollbackJournal::Remove() {
  Check("DeleteFileW", Calls().DeleteFileW(Path.c_str()), Where());
  Calls().CloseHandle(std::exchange(Journal, nullptr));
}

std::string RollbackJournal::Where() const { return Utf8Of(Path); }

std::vector<std::string> RollBackCutOffRuns() noexcept {
  std::vector<std::string> rolledBack;
  try {
    const std::wstring directory = JournalDirectory();
    for (const std::wstring &name : NamesIn(directory)) {
      std::wstring path;
      try {
        if (RollBackOne(directory, name, path))
          rolledBack.push_back(Utf8Of(ShownPath(path)));
      } catch (const InOutError &) {
        // Left for a later start.
      }
    }
  } catch (...) {
    // No journals can be read: nothing is rolled back.
  }
  return rolledBack;
}

} // namespace korvane
