# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader hears of Korvane, through the real AT-SPI bus.

Started by tests/atspi-check with Korvane running under a virtual display:
finds the window's fields, boxes, button and views by name, starts a run that
a named pipe holds open until its progress dialog is up, checks that the
dialog's bar is named, and that the finished run is told in the views'
descriptions.
"""
import sys
import time

import pyatspi

import atspi_tree
from atspi_tree import HeldProgram, korvane, named

# Only a hang ends a wait: on a loaded machine the bus may answer slowly.
PATIENCE = 240  # seconds


def wait_for(what, find):
    return atspi_tree.wait_for(what, find, PATIENCE)


def main():
    app = wait_for("the korvane application", korvane)
    for field in ("Rádiusz", "Max. kitérés", "Max.szög növekmény", "Körüljárások száma",
                  "Z szorzó"):
        wait_for("field " + field, lambda: named(app, pyatspi.ROLE_TEXT, field))
    for box in ("X-Y", "Y-Z", "X-Z"):
        wait_for("box " + box, lambda: named(app, pyatspi.ROLE_CHECK_BOX, box))
    view = wait_for("view X-Y nézet", lambda: named(app, pyatspi.ROLE_IMAGE, "X-Y nézet"))
    before = view.description
    revolutions = named(app, pyatspi.ROLE_TEXT, "Körüljárások száma")
    revolutions.queryEditableText().setTextContents("20")
    button = wait_for("the button", lambda: named(app, pyatspi.ROLE_PUSH_BUTTON, "G kód készítés"))
    held = HeldProgram()
    button.queryAction().doAction(0)
    wait_for("the named progress bar",
             lambda: named(app, pyatspi.ROLE_PROGRESS_BAR, "G kód készítése folyamatban…"))
    if not held.release().endswith(b"M30\r\n"):
        sys.exit("the run did not write a whole program")
    told = wait_for("the finished run in the view's description",
                    lambda: view.description if "pont kirajzolva" in view.description else None)
    print("before the run: " + before)
    print("after the run:  " + told)


main()
