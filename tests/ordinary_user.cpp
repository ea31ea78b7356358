// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ordinary_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/state_directory.h"

namespace korvane::testing {

// The ordinary user's state directory is one of its own.
bool AsOrdinaryUser(const std::function<bool()> &check) {
  if (geteuid() != 0)
    return check();
  const StateDirectory state;
  if (chown(state.Path().c_str(), Nobody, Nobody) != 0)
    return false;
  const pid_t child = fork();
  if (child == 0)
    _exit(setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0 && check() ? 0
                                                                                              : 1);
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace korvane::testing
