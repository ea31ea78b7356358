# SPDX-License-Identifier: GPL-3.0-or-later
"""What the checks of korvane's programs share: failures told as they are
found and counted at the end, the bare environment korvane runs in, and
the run of the checks in a scratch directory."""

import os
import sys
import tempfile

failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what)


def bare_environment(locale, **more):
    """A bare environment under the locale, which is looked for where
    LOCPATH names (the package build makes its locales there)."""
    environment = {"PATH": "/usr/bin:/bin", "LC_ALL": locale, **more}
    if "LOCPATH" in os.environ:
        environment["LOCPATH"] = os.environ["LOCPATH"]
    return environment


def run_checks(checks, passed):
    """Runs each check in a scratch directory of its own; exits 1 after any
    failure, else 0 with the words of a pass."""
    with tempfile.TemporaryDirectory() as scratch:
        os.chdir(scratch)
        for check in checks:
            check()
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)
    print(passed)
    sys.exit(0)
