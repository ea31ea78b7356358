# SPDX-License-Identifier: GPL-3.0-or-later
"""What Orca says of Korvane's runs, read from Orca's own debug log as Orca
writes it.

Started by tests/orca-check:

  orca_check.py relay LOG TTY   makes a terminal for Orca's debug log (Python
                                writes a file that is a terminal line by
                                line), writes its name to TTY and copies what
                                comes through it to LOG.
  orca_check.py listen LOG      with Orca and Korvane running, in Korvane's
                                directory: gives the window the focus and
                                presses "G kód készítés" through the
                                accessibility interface for three runs, each
                                time waiting for what Orca says:
                                - a short run: its outcome, with the file's
                                  whole path, its size and its points;
                                - a run that a named pipe holds open: the
                                  progress dialog with its label, then
                                  "Mégse" before any percentage, and no more
                                  than one percentage a second; then, the
                                  pipe read, the outcome;
                                - a long run stopped with "Mégse": that it
                                  was stopped and the old file is left.
Exits 77 (skipped) when Orca speaks nothing at all.
"""
import os
import pty
import re
import sys
import time
import tty

import pyatspi

import atspi_tree
from atspi_tree import HeldProgram, korvane, named

# Only a hang ends a wait: on a loaded machine Orca may fall far behind.
PATIENCE = 240  # seconds
SPOKEN = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '(.*?)'(?:\{.*\})?\r?$")
PERCENT = re.compile(r"\d+ percent")
SIZE = r"\d+(,\d)? (bájt|kB|MB|GB)"


def relay(log, tty_name):
    master, slave = pty.openpty()
    tty.setraw(slave)
    with open(tty_name + ".part", "w", encoding="utf-8") as name:
        name.write(os.ttyname(slave))
    os.rename(tty_name + ".part", tty_name)
    # The terminal stays open here too, so reading it never fails while Orca
    # has not opened it yet.
    with open(log, "ab") as out:
        while True:
            out.write(os.read(master, 1 << 16))
            out.flush()


class SpeechLog:
    """The phrases Orca spoke, read as the log grows; `mark` starts a new
    stretch, and the waits look only at what was spoken after it."""

    def __init__(self, log):
        self.log = log
        self.start = 0

    def phrases(self):
        with open(self.log, "rb") as lines:
            lines.seek(self.start)
            text = lines.read().decode("utf-8", errors="replace")
        heard = []
        for line in text.split("\n"):
            match = SPOKEN.match(line)
            if match:
                heard.append(match.group(1))
        return heard

    def mark(self):
        self.start = os.path.getsize(self.log)

    def wait_for(self, what, pattern):
        found = re.compile(pattern)
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            text = next((text for text in self.phrases() if found.search(text)), None)
            if text is not None:
                return text
            atspi_tree.stop_if_ended("Orca to say " + what)
            time.sleep(0.05)
        sys.exit("not heard: %s (%s); heard: %r" %
                 (what, pattern, self.phrases()))


def focus_window(title):
    """Gives the window the input focus, as a window manager would."""
    from Xlib import X, display
    screen = display.Display()
    for window in screen.screen().root.query_tree().children:
        if window.get_wm_name() == title:
            window.set_input_focus(X.RevertToParent, X.CurrentTime)
            screen.sync()
            return True
    return None


def in_groups(count):
    return "{:,}".format(count).replace(",", " ")


def outcome_pattern(program):
    points = sum(1 for line in program.split(b"\n") if line.startswith(b"X"))
    return "Kész: %s, %s, %s pont" % (re.escape(os.path.abspath("quelm.tap")), SIZE,
                                      in_groups(points))


def check_dialog(texts, seconds):
    """The label and "Mégse" come before any percentage, and no more
    percentages than the run's whole seconds and one: Orca may fall behind
    on a busy machine and speak queued phrases close together, so the time
    between two of them in its log says nothing of how often they came."""
    label = next((i for i, text in enumerate(texts) if "G kód készítése folyamatban" in text),
                 None)
    cancel = next((i for i, text in enumerate(texts) if "Mégse" in text), None)
    first_percent = next((i for i, text in enumerate(texts) if PERCENT.search(text)), len(texts))
    if label is None or cancel is None or not label <= cancel < first_percent:
        sys.exit("the dialog's label and Mégse were not heard before any percentage: %r" % texts)
    percents = [text for text in texts if PERCENT.search(text)]
    if len(percents) > int(seconds) + 1:
        sys.exit("%d percentages in a run of %.1f s: %r" % (len(percents), seconds, texts))


def press(app, button, speech, revolutions):
    named(app, pyatspi.ROLE_TEXT, "Körüljárások száma").queryEditableText().setTextContents(revolutions)
    speech.mark()
    button.queryAction().doAction(0)


def listen(log):
    speech = SpeechLog(log)
    app = wait_for_app()
    button = atspi_tree.wait_for("the button",
                                 lambda: named(app, pyatspi.ROLE_PUSH_BUTTON, "G kód készítés"), PATIENCE)
    atspi_tree.wait_for("the window", lambda: focus_window("Korvane"), PATIENCE)
    # Orca is ready once it has told the focused field.
    deadline = time.monotonic() + PATIENCE
    while not any("Max.szög növekmény" in text for text in speech.phrases()):
        if time.monotonic() > deadline:
            sys.exit(77 if not speech.phrases() else "Orca did not tell the focused field: %r" %
                     speech.phrases())
        atspi_tree.stop_if_ended("Orca to tell the focused field")
        time.sleep(0.1)

    press(app, button, speech, "1")
    told = speech.wait_for("the short run's outcome", "Kész: ")
    with open("quelm.tap", "rb") as program:
        expected = outcome_pattern(program.read())
    if not re.search(expected, told):
        sys.exit("the short run was told as %r, not as %s" % (told, expected))
    print("short run: " + told)

    os.remove("quelm.tap")
    held = HeldProgram()
    started = time.monotonic()
    press(app, button, speech, "20")
    speech.wait_for("Mégse", "Mégse")
    print("held run: Mégse heard after %.1f s" % (time.monotonic() - started))
    program = held.release()
    print("held run: " + speech.wait_for("the held run's outcome", outcome_pattern(program)))
    print("held run heard: " + " | ".join(speech.phrases()))
    check_dialog(speech.phrases(), time.monotonic() - started)

    os.remove("quelm.tap")
    with open("quelm.tap", "wb") as old:
        old.write(b"(old program)\r\nM30\r\n")
    press(app, button, speech, "100000")
    speech.wait_for("Mégse", "Mégse")
    atspi_tree.wait_for("the dialog's Mégse", lambda: named(app, pyatspi.ROLE_PUSH_BUTTON, "Mégse"),
                        PATIENCE).queryAction().doAction(0)
    print("stopped run: " + speech.wait_for(
        "the stopped run", "Megszakítva: %s maradt a régi" %
        re.escape(os.path.abspath("quelm.tap"))))


def wait_for_app():
    return atspi_tree.wait_for("the korvane application", korvane, PATIENCE)


if sys.argv[1] == "relay":
    relay(sys.argv[2], sys.argv[3])
else:
    listen(sys.argv[2])
