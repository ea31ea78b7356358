# SPDX-License-Identifier: GPL-3.0-or-later
"""What Orca says of Korvane's runs, read from Orca's own debug log.

Started twice by tests/orca-check, in Korvane's directory:

  orca_check.py press RUNS   with Orca and Korvane running under a virtual
                             display: gives the window the focus, presses
                             "G kód készítés" through the accessibility
                             interface for a short and then a long run, and
                             notes in RUNS when each was pressed and how many
                             points its file holds.
  orca_check.py hear RUNS LOG  once Orca has ended: checks what it spoke
                             after each press: the outcome with the points of
                             the file, and during the long run the progress
                             dialog (its title or label) and "Mégse" before
                             any percentage, and no more than one percentage
                             a second.
"""
import datetime
import json
import re
import sys
import time

import atspi_tree
from atspi_tree import korvane, named

PATIENCE = 60  # seconds
SPOKEN = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'(?:\{.*\})?$")
PERCENT = re.compile(r"\d+ percent")
RUNS = (("short run", "1"), ("long run", "8000"))


def seconds_of_day(moment):
    return moment.hour * 3600 + moment.minute * 60 + moment.second + moment.microsecond / 1e6


def wait_for(what, find):
    return atspi_tree.wait_for(what, find, PATIENCE)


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


def press(runs_file):
    app = wait_for("the korvane application", korvane)
    button = wait_for("the button", lambda: named(app, "push button", "G kód készítés"))
    wait_for("the window", lambda: focus_window("Korvane"))
    time.sleep(1)
    view = named(app, "image", "X-Y nézet")
    runs = []
    for name, revolutions in RUNS:
        named(app, "text", "Körüljárások száma").queryEditableText().setTextContents(revolutions)
        before = view.description
        time.sleep(1)
        pressed = seconds_of_day(datetime.datetime.now())
        button.queryAction().doAction(0)
        wait_for("the end of the " + name,
                 lambda: True if view.description != before else None)
        with open("quelm.tap", "rb") as program:
            points = sum(1 for line in program if line.startswith(b"X"))
        runs.append({"name": name, "pressed": pressed, "points": points})
        time.sleep(3)
    with open(runs_file, "w", encoding="utf-8") as out:
        json.dump(runs, out)


def spoken(log):
    """Every phrase Orca spoke, with its time of day in seconds."""
    phrases = []
    with open(log, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = SPOKEN.match(line)
            if match:
                moment = datetime.datetime.strptime(match.group(1), "%H:%M:%S.%f")
                phrases.append((seconds_of_day(moment), match.group(2)))
    return phrases


def check_dialog(texts, heard):
    dialog = next((i for i, text in enumerate(texts)
                   if "korvane dialog" in text or "G kód készítése folyamatban" in text), None)
    cancel = next((i for i, text in enumerate(texts) if "Mégse" in text), None)
    first_percent = next((i for i, text in enumerate(texts) if PERCENT.search(text)), len(texts))
    if dialog is None or cancel is None or not dialog <= cancel < first_percent:
        sys.exit("the dialog and Mégse were not heard before any percentage: %r" % texts)
    percents = [moment for moment, text in heard if PERCENT.search(text)]
    for earlier, later in zip(percents, percents[1:]):
        if later - earlier < 0.9:
            sys.exit("percentages %.2f s apart: %r" % (later - earlier, texts))


def hear(runs_file, log):
    with open(runs_file, encoding="utf-8") as runs_text:
        runs = json.load(runs_text)
    phrases = spoken(log)
    if not phrases:
        sys.exit(77)
    ends = [run["pressed"] for run in runs[1:]] + [float("inf")]
    for run, end in zip(runs, ends):
        heard = [(moment, text) for moment, text in phrases if run["pressed"] <= moment < end]
        texts = [text for _, text in heard]
        print(run["name"] + ": " + " | ".join(texts))
        expected = "Kész: quelm.tap, %d pont" % run["points"]
        if not any(expected in text for text in texts):
            sys.exit("%s: %r not heard" % (run["name"], expected))
        if run["name"] == "long run":
            check_dialog(texts, heard)


if sys.argv[1] == "press":
    press(sys.argv[2])
else:
    hear(sys.argv[2], sys.argv[3])
