// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_target.h"

#include <string_view>
#include <vector>

#include "files/call_check.h"
#include "files/file_identity.h"
#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {
namespace {

// The name the command line gives this process's standard output.
constexpr std::string_view StandardOutputName = "/dev/stdout";

// Where the system puts devices and pipes: a path there names no file.
constexpr std::wstring_view DeviceNamespace = L"\\\\.\\";

bool IsSeparator(wchar_t character) { return character == L'\\' || character == L'/'; }

// Calls `ask` with a buffer until it fits; `ask` returns the length
// written, or the length needed (with its null) when the buffer is too
// short, or 0 on failure.
template <typename Ask> std::wstring AskForPath(const char *call, Ask ask) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD length = ask(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      ThrowLastError(call);
    if (length < buffer.size())
      return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

std::wstring FullPathOf(const std::wstring &name) {
  return AskForPath("GetFullPathNameW", [&](wchar_t *buffer, DWORD size) {
    return Calls().GetFullPathNameW(name.c_str(), size, buffer, nullptr);
  });
}

// The path the system opened, after every link on the way.
std::wstring FinalPathOf(HANDLE file) {
  return AskForPath("GetFinalPathNameByHandleW", [&](wchar_t *buffer, DWORD size) {
    return Calls().GetFinalPathNameByHandleW(file, buffer, size,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
}

void SplitPath(FileTarget &target) {
  std::size_t last = target.Path.size();
  while (last > 0 && !IsSeparator(target.Path[last - 1]))
    --last;
  target.Directory = target.Path.substr(0, last);
  target.Base = target.Path.substr(last);
}

// Opens what stands at the path for looking only (a directory too), which
// no other program's sharing refuses; null when nothing does.
HANDLE OpenToLook(const std::wstring &path) {
  const HANDLE file = Calls().CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE)
    return file;
  if (GetLastError() == ERROR_FILE_NOT_FOUND)
    return nullptr;
  ThrowLastError("CreateFileW");
}

// What stands there, seen through its open handle.
void LookAt(HANDLE file, FileTarget &target) {
  const DWORD type = Calls().GetFileType(file);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
    ThrowLastError("GetFileType");
  if (type != FILE_TYPE_DISK) {
    target.Kind = TargetKind::Special;
    return;
  }
  target.Status = StatusOf(file);
  if ((target.Status.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    target.Kind = TargetKind::Directory;
    return;
  }
  target.Kind = TargetKind::Regular;
  target.Path = FinalPathOf(file);
  target.Way = target.Status.Links > 1 ? WriteWay::InPlace : WriteWay::Replace;
}

} // namespace

std::wstring WideName(const char *name) {
  const int length =
      Calls().MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
  if (length == 0)
    ThrowLastError("MultiByteToWideChar");
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (Calls().MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide.data(), length) ==
      0)
    ThrowLastError("MultiByteToWideChar");
  wide.pop_back();
  return wide;
}

FileTarget LocateTarget(const char *name) {
  FileTarget target;
  if (*name == '\0')
    throw InOutError(InvalidFilename);
  if (name == StandardOutputName) {
    target.Kind = TargetKind::OwnDescriptor;
    target.StandardHandle = STD_OUTPUT_HANDLE;
    return target;
  }
  target.Path = FullPathOf(WideName(name));
  if (target.Path.starts_with(DeviceNamespace)) {
    target.Kind = TargetKind::Special;
    return target;
  }
  if (IsSeparator(target.Path.back()))
    throw InOutError(InvalidFilename);
  if (const HANDLE file = OpenToLook(target.Path)) {
    try {
      LookAt(file, target);
    } catch (...) {
      Calls().CloseHandle(file);
      throw;
    }
    Calls().CloseHandle(file);
  } else {
    target.Kind = TargetKind::New;
  }
  SplitPath(target);
  return target;
}

} // namespace korvane
