# SPDX-License-Identifier: GPL-3.0-or-later
"""What both screen-reader checks need: waiting, and finding Korvane's
accessible objects by role and name."""
import sys
import time


def wait_for(what, find, patience):
    """Returns what find() gives once it is not None; exits after patience
    seconds without it."""
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.05)
    sys.exit("not found: " + what)


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def named(root, role, name):
    return next((node for node in descendants(root)
                 if node.getRoleName() == role and node.name == name), None)


def korvane():
    import pyatspi
    return next((application for application in pyatspi.Registry.getDesktop(0)
                 if application is not None and application.name == "korvane"), None)
