// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::testing {
namespace {

std::vector<char *> Pointers(std::vector<std::string> &texts) {
  std::vector<char *> pointers;
  for (std::string &text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

} // namespace

pid_t StartProgram(const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment, int errorDescriptor) {
  std::vector<std::string> argumentTexts = arguments;
  std::vector<std::string> environmentTexts = environment;
  const std::vector<char *> argv = Pointers(argumentTexts);
  const std::vector<char *> envp = Pointers(environmentTexts);
  const pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    dup2(errorDescriptor, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return child;
}

int WaitForExit(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadToEnd(int descriptor) {
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = read(descriptor, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(got));
  return text;
}

ProgramResult RunProgram(const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment) {
  int errors[2];
  if (pipe(errors) != 0)
    return {-1, ""};
  const pid_t child = StartProgram(arguments, environment, errors[1]);
  close(errors[1]);
  std::string error = ReadToEnd(errors[0]);
  close(errors[0]);
  return {WaitForExit(child), error};
}

} // namespace korvane::testing
