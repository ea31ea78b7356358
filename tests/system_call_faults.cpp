// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/system_call_faults.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <type_traits>
#include <unistd.h>

namespace korvane::testing {
namespace {

FaultPlan *Plan = nullptr;

template <typename Result> Result FailureResult() {
  if constexpr (std::is_pointer_v<Result>)
    return nullptr;
  else
    return static_cast<Result>(-1);
}

bool Releases(std::string_view name) { return name == "Close" || name == "CloseListing"; }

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
    if (counted == Plan->ActAt && Plan->Act)
      Plan->Act();
    if (counted == Plan->FailAt && Plan->Ends)
      _exit(FaultPlan::EndStatus);
    if (counted == Plan->FailAt) {
      Plan->Made.back().Failed = true;
      // A close releases the descriptor even when it reports an error.
      if (Releases(Name))
        (Plan->Base.*Member)(arguments...);
      errno = Plan->Error;
      return FailureResult<Result>();
    }
    return (Plan->Base.*Member)(arguments...);
  }
};

#define KORVANE_CALL_NAME(name, result, parameters) constexpr char name##Name[] = #name;
KORVANE_SYSTEM_CALLS(KORVANE_CALL_NAME)
#undef KORVANE_CALL_NAME

} // namespace

SystemCalls WithoutUnnamedFiles() {
  SystemCalls calls = LibraryCalls();
  calls.OpenAt = [](int directory, const char *path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return LibraryCalls().OpenAt(directory, path, flags, mode);
  };
  return calls;
}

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

} // namespace korvane::testing
