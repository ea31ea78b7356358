// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/leftovers.h"

#include <string_view>
#include <vector>

#include "files/call_check.h"
#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

constexpr std::wstring_view Prefix = L".korvane.";
constexpr std::size_t SuffixBytes = 6;

bool AllOf(std::wstring_view text, std::wstring_view characters) {
  return !text.empty() && text.find_first_not_of(characters) == std::wstring_view::npos;
}

// The process that made a replacement of that name; 0 for other names.
DWORD MakerOf(std::wstring_view name) {
  if (!name.starts_with(Prefix))
    return 0;
  name.remove_prefix(Prefix.size());
  const std::size_t dot = name.find(L'.');
  if (dot == std::wstring_view::npos || dot > 9 || !AllOf(name.substr(0, dot), L"0123456789") ||
      name.size() - dot - 1 != 2 * SuffixBytes || !AllOf(name.substr(dot + 1), L"0123456789abcdef"))
    return 0;
  return static_cast<DWORD>(std::stoul(std::wstring(name.substr(0, dot))));
}

// A process that cannot be found has ended; one that may not be asked (another
// user's) has not.
bool MakerEnded(DWORD maker) {
  const HANDLE process = Calls().OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, maker);
  if (process == nullptr)
    return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = Calls().GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  Calls().CloseHandle(process);
  return ended;
}

using Sid = std::vector<unsigned char>;

Sid CopyOf(PSID sid) {
  const auto *bytes = static_cast<const unsigned char *>(sid);
  return {bytes, bytes + GetLengthSid(sid)};
}

// The process's user, or the owner it gives the files it makes, copied out
// of the token information while the buffer its SID lies in lives; empty
// when it cannot be told.
Sid TokenSid(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  std::vector<unsigned char> part(256);
  DWORD needed = 0;
  bool told = Calls().GetTokenInformation(token, kind, part.data(), static_cast<DWORD>(part.size()),
                                          &needed);
  if (!told && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    part.resize(needed);
    told = Calls().GetTokenInformation(token, kind, part.data(), needed, &needed);
  }
  if (!told)
    return {};
  return CopyOf(kind == TokenUser ? reinterpret_cast<TOKEN_USER *>(part.data())->User.Sid
                                  : reinterpret_cast<TOKEN_OWNER *>(part.data())->Owner);
}

// The owners of this user's files: the user, and the owner the process
// gives the files it makes (an administrator's are owned by the
// Administrators group); an empty one for each that cannot be told. (Filled
// in place: GCC 14 takes a vector of them grown by moves for a free of a
// pointer it did not allocate.)
std::vector<Sid> OwnSids() {
  HANDLE token = nullptr;
  if (!Calls().OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return {};
  std::vector<Sid> sids(2);
  sids[0] = TokenSid(token, TokenUser);
  sids[1] = TokenSid(token, TokenOwner);
  Calls().CloseHandle(token);
  return sids;
}

// Whether the open file belongs to one of the owners.
bool OwnedBy(HANDLE file, std::vector<Sid> &owners) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!Calls().OwnerOf(file, &owner, &descriptor))
    return false;
  bool same = false;
  for (Sid &sid : owners)
    same = same || (owner != nullptr && !sid.empty() && EqualSid(owner, sid.data()));
  LocalFree(descriptor);
  return same;
}

// Opened shut to every other program, so none that still has it open loses
// it, and removed through that handle when it is a regular file of this
// user's.
void RemoveIfAbandoned(const std::wstring &path, std::vector<Sid> &own) {
  const HANDLE file =
      Calls().CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | READ_CONTROL, 0, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return;
  BY_HANDLE_FILE_INFORMATION information{};
  constexpr DWORD NotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (Calls().GetFileInformationByHandle(file, &information) &&
      (information.dwFileAttributes & NotRegular) == 0 && OwnedBy(file, own)) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    Calls().SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
  }
  Calls().CloseHandle(file);
}

} // namespace

std::wstring ReplacementName() {
  unsigned char bytes[SuffixBytes] = {};
  Check("RandomBytes", Calls().RandomBytes(bytes, sizeof bytes));
  std::wstring name = std::wstring(Prefix) + std::to_wstring(GetCurrentProcessId()) + L".";
  constexpr wchar_t Digits[] = L"0123456789abcdef";
  for (const unsigned char byte : bytes) {
    name += Digits[byte >> 4];
    name += Digits[byte & 0xF];
  }
  return name;
}

void RemoveLeftBehind(const std::wstring &directory) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = directory + std::wstring(Prefix) + L"*";
  const HANDLE search = Calls().FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                 FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE)
    return;
  std::vector<Sid> own;
  do {
    const DWORD maker = MakerOf(found.cFileName);
    if (maker == 0 || !MakerEnded(maker))
      continue;
    if (own.empty())
      own = OwnSids();
    RemoveIfAbandoned(directory + found.cFileName, own);
  } while (Calls().FindNextFileW(search, &found));
  Calls().FindClose(search);
}

} // namespace korvane
