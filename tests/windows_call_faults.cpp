// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/windows_call_faults.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace korvane::testing {
namespace {

FaultPlan *Plan = nullptr;

template <typename Result> Result FailureResult(std::string_view name) {
  if constexpr (std::is_pointer_v<Result>)
    return name == "OpenProcess" ? nullptr : INVALID_HANDLE_VALUE;
  else
    return Result{};
}

bool Releases(std::string_view name) { return name == "CloseHandle" || name == "FindClose"; }

template <typename Call> struct Planned;

template <typename Result, typename... Parameters> struct Planned<Result (*)(Parameters...)> {
  template <Result (*SystemCalls::*Member)(Parameters...), const char *Name>
  static Result Call(Parameters... arguments) {
    Plan->Made.push_back({Name, false});
    if (!Plan->Only.empty() && Plan->Only != Name)
      return (Plan->Base.*Member)(arguments...);
    const auto counted =
        std::count_if(Plan->Made.begin(), Plan->Made.end(), [](const MadeCall &call) {
          return Plan->Only.empty() || call.Name == Plan->Only;
        });
    if (counted != Plan->FailAt)
      return (Plan->Base.*Member)(arguments...);
    Plan->Made.back().Failed = true;
    if (Releases(Name))
      (Plan->Base.*Member)(arguments...);
    if (Plan->AsItFails)
      Plan->AsItFails();
    SetLastError(Plan->Error);
    return FailureResult<Result>(Name);
  }
};

#define KORVANE_CALL_NAME(name, result, parameters) constexpr char name##Name[] = #name;
KORVANE_SYSTEM_CALLS(KORVANE_CALL_NAME)
#undef KORVANE_CALL_NAME

} // namespace

std::string FaultPlan::FailedCall() const {
  for (const MadeCall &call : Made)
    if (call.Failed)
      return call.Name;
  return "";
}

SystemCalls CallsFollowing(FaultPlan &plan) {
  Plan = &plan;
  SystemCalls calls{};
#define KORVANE_PLANNED_CALL(name, result, parameters)                                             \
  calls.name = Planned<decltype(SystemCalls::name)>::Call<&SystemCalls::name, name##Name>;
  KORVANE_SYSTEM_CALLS(KORVANE_PLANNED_CALL)
#undef KORVANE_PLANNED_CALL
  return calls;
}

std::string NameOfHandle(HANDLE file) {
  wchar_t path[1024];
  const DWORD length = GetFinalPathNameByHandleW(file, path, 1024, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 1024)
    return "";
  std::wstring wide(path, length);
  wide = wide.substr(wide.find_last_of(L"\\/") + 1);
  return std::string(wide.begin(), wide.end());
}

} // namespace korvane::testing
