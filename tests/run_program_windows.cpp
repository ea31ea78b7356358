// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/run_program.h"

#include <map>
#include <thread>
#include <windows.h>

namespace korvane::testing {
namespace {

std::wstring Wide(const std::string &text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

// One argument as the C run-time library splits a command line: quoted
// when empty or holding a space, a tab or a quote, with the backslashes
// before a quote (or before the closing quote) doubled.
std::wstring Quoted(const std::wstring &argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
    return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t letter : argument) {
    if (letter == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(letter == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    quoted += letter;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L'"';
}

std::wstring CommandLine(const std::vector<std::string> &arguments) {
  std::wstring line;
  for (const std::string &argument : arguments)
    line += (line.empty() ? L"" : L" ") + Quoted(Wide(argument));
  return line;
}

// The test's own environment with the entries laid over it (names compare
// without case, as Windows compares them), as a block of "NAME=value\0"
// ending in a second "\0".
std::wstring EnvironmentBlock(const std::vector<std::string> &entries) {
  struct NoCase {
    bool operator()(const std::wstring &left, const std::wstring &right) const {
      return _wcsicmp(left.c_str(), right.c_str()) < 0;
    }
  };
  std::map<std::wstring, std::wstring, NoCase> variables;
  const auto add = [&](const std::wstring &entry) {
    const std::size_t equals = entry.find(L'=', 1);
    if (equals != std::wstring::npos)
      variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  };
  wchar_t *own = GetEnvironmentStringsW();
  for (const wchar_t *entry = own; *entry != L'\0'; entry += wcslen(entry) + 1)
    add(entry);
  FreeEnvironmentStringsW(own);
  for (const std::string &entry : entries)
    add(Wide(entry));
  std::wstring block;
  for (const auto &[name, value] : variables)
    block += name + L'=' + value + L'\0';
  return block + L'\0';
}

// A pipe whose writing end the child inherits.
struct Pipe {
  HANDLE Reading = nullptr;
  HANDLE Writing = nullptr;

  Pipe() {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    CreatePipe(&Reading, &Writing, &inherited, 0);
    SetHandleInformation(Reading, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    CloseHandle(Reading);
    if (Writing != nullptr)
      CloseHandle(Writing);
  }
  void CloseWriting() {
    CloseHandle(Writing);
    Writing = nullptr;
  }
};

void ReadToEnd(HANDLE pipe, std::string &text) {
  char chunk[4096];
  for (DWORD got = 0; ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0;)
    text.append(chunk, got);
}

// Korvane's texts end their lines in "\r\n" on Windows, on both streams;
// they are told as "\n", as on POSIX systems, and a bare "\n" is told with
// a mark before it that no expected text holds.
std::string WithNewlines(const std::string &text) {
  std::string lines;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
      continue;
    if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r'))
      lines += "<bare LF>";
    lines += text[at];
  }
  return lines;
}

// Whether the arguments send the program to standard output, which then
// holds its own bytes.
bool ProgramToStandardOutput(const std::vector<std::string> &arguments) {
  for (std::size_t at = 0; at < arguments.size(); ++at)
    if (arguments[at] == "--output=-" ||
        (arguments[at] == "--output" && at + 1 < arguments.size() && arguments[at + 1] == "-"))
      return true;
  return false;
}

} // namespace

void PrintTo(const ExitStatus &status, std::ostream *out) {
  *out << "exit 0x" << std::hex << static_cast<unsigned>(status.Code) << std::dec;
}

ProgramResult RunProgram(const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment) {
  Pipe output;
  Pipe error;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = nothing;
  start.hStdOutput = output.Writing;
  start.hStdError = error.Writing;
  std::wstring line = CommandLine(arguments);
  std::wstring block = EnvironmentBlock(environment);
  PROCESS_INFORMATION child{};
  const bool started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                     block.data(), nullptr, &start, &child);
  CloseHandle(nothing);
  output.CloseWriting();
  error.CloseWriting();
  if (!started)
    return {ExitStatus::Exited(-1), "cannot start " + arguments.front(), ""};
  ProgramResult result;
  // Both pipes are read at once, so that neither writer blocks on a full one.
  std::thread errorReader(ReadToEnd, error.Reading, std::ref(result.Error));
  ReadToEnd(output.Reading, result.Output);
  errorReader.join();
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  result.Error = WithNewlines(result.Error);
  if (!ProgramToStandardOutput(arguments))
    result.Output = WithNewlines(result.Output);
  result.Status = ExitStatus::Exited(static_cast<int>(code));
  return result;
}

} // namespace korvane::testing
