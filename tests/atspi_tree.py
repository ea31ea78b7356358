# SPDX-License-Identifier: GPL-3.0-or-later
"""What both screen-reader checks need: waiting, and finding Korvane's
accessible objects by role and name."""
import os
import sys
import time


def running(pid):
    """Whether the process is there and has not ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid, encoding="utf-8") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def stop_if_ended(what):
    """Ends the check at once when a process that its waits depend on has
    ended: those named in KORVANE_WATCH ("name:pid ..."; the desktop session
    names its display, the checks Korvane and Orca). Korvane's end fails the
    check; the display's or Orca's skips it (77), for nothing of Korvane's
    can be heard without them."""
    for entry in os.environ.get("KORVANE_WATCH", "").split():
        name, pid = entry.rsplit(":", 1)
        if not running(int(pid)):
            message = "%s ended while the check waited for %s" % (name, what)
            if name == "Korvane":
                sys.exit(message)
            print(message + ": skipped", flush=True)
            sys.exit(77)


def wait_for(what, find, patience):
    """Returns what find() gives once it is not None; exits after patience
    seconds without it, or as soon as a watched process has ended."""
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        stop_if_ended(what)
        time.sleep(0.05)
    sys.exit("not found: " + what)


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def named(root, role, name):
    """The first node below root of that role (a pyatspi.ROLE_ constant:
    the roles' names differ between AT-SPI releases) and that name."""
    return next((node for node in descendants(root)
                 if node.getRole() == role and node.name == name), None)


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
