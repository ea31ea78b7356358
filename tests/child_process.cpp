// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/child_process.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::testing {
namespace {

// The pointers lead into the strings' own buffers, so texts must outlive the result and stay
// unchanged. The null at the end is how execve finds the end of the list.
std::vector<char *> Pointers(std::vector<std::string> &texts) {
  std::vector<char *> pointers;
  for (std::string &text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both descriptors until both ends are closed, so that neither writer
// blocks on a full pipe.
void ReadBoth(int output, int error, std::string &outputText, std::string &errorText) {
  pollfd ends[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
  std::string *texts[2] = {&outputText, &errorText};
  int open = 2;
  while (open > 0 && poll(ends, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN: a closed pipe may report only a hangup, and the read
      // below then returns 0 and retires that end.
      if (ends[i].fd < 0 || ends[i].revents == 0)
        continue;
      char chunk[4096];
      const ssize_t got = read(ends[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        texts[i]->append(chunk, static_cast<std::size_t>(got));
        continue;
      }
      // poll skips negative descriptors, so the loop goes on with the other end alone.
      ends[i].fd = -1;
      --open;
    }
  }
}

// The started program meets the signals as a terminal's shell would hand
// them over, whatever the test's own starter ignored or blocked (a job run
// in the background ignores SIGINT and SIGQUIT): every signal with its
// default action, none blocked. A test that wants one ignored says so in
// the program's own shell.
void StartSignalsAfresh() {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
      std::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

} // namespace

void PrintTo(const ExitStatus &status, std::ostream *out) {
  if (status.Signal != 0)
    *out << "killed by " << strsignal(status.Signal);
  else
    *out << "exit " << status.Code;
}

pid_t StartProgram(const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment, int errorDescriptor,
                   int outputDescriptor, bool ownGroup) {
  std::vector<std::string> argumentTexts = arguments;
  std::vector<std::string> environmentTexts = environment;
  const std::vector<char *> argv = Pointers(argumentTexts);
  const std::vector<char *> envp = Pointers(environmentTexts);
  const pid_t child = fork();
  if (child == 0) {
    StartSignalsAfresh();
    if (ownGroup)
      setpgid(0, 0);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(outputDescriptor >= 0 ? outputDescriptor : nothing, STDOUT_FILENO);
    dup2(errorDescriptor, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (ownGroup)
    setpgid(child, child);
  return child;
}

ExitStatus WaitForExit(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? ExitStatus::KilledBy(WTERMSIG(status))
                             : ExitStatus::Exited(WEXITSTATUS(status));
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
  int outputs[2];
  // A program that ran cannot give -1, since WEXITSTATUS yields 0 to 255.
  if (pipe(errors) != 0 || pipe(outputs) != 0)
    return {ExitStatus::Exited(-1), "", ""};
  const pid_t child = StartProgram(arguments, environment, errors[1], outputs[1]);
  // While the parent held these write ends, the pipes would not reach their end and ReadBoth would
  // wait forever.
  close(errors[1]);
  close(outputs[1]);
  ProgramResult result;
  ReadBoth(outputs[0], errors[0], result.Output, result.Error);
  close(errors[0]);
  close(outputs[0]);
  // Waiting comes after reading, because a child blocked on a full pipe would not exit.
  result.Status = WaitForExit(child);
  return result;
}

} // namespace korvane::testing
