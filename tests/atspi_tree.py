# SPDX-License-Identifier: GPL-3.0-or-later
"""What both screen-reader checks need: waiting, and finding Korvane's
accessible objects by role and name."""
import os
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


class HeldProgram:
    """quelm.tap as a named pipe that is open for reading but not read: a run
    of more than the pipe holds (64 KiB) fills it and waits there, its
    progress dialog up, until release() reads it to its end; so a small run
    lasts as long as the check needs on a machine of any speed."""

    def __init__(self, name="quelm.tap"):
        os.mkfifo(name)
        self.reader = os.open(name, os.O_RDONLY | os.O_NONBLOCK)

    def release(self):
        """Reads what the run writes until it closes the file; returns it."""
        os.set_blocking(self.reader, True)
        chunks = []
        while True:
            chunk = os.read(self.reader, 1 << 16)
            if not chunk:
                break
            chunks.append(chunk)
        os.close(self.reader)
        return b"".join(chunks)
