#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every dialect's program, for two seeds, under a comma and a point locale,
as the controllers' rules take it: read by this test's own G-code reader
(gcode_reader.py) and, where they are installed, by LinuxCNC's interpreter
rs274 and bCNC's editor (bcnc_moves.py); the moves read equal those of the
window's own program for the same seed. Then what --feed and --direction change, and nothing else.

Usage: dialects_check.py KORVANE_PROGRAM"""

import json
import math
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_runner import bare_environment, fail, run_checks  # noqa: E402
from gcode_reader import ProgramError, read_program  # noqa: E402

KORVANE = os.path.abspath(sys.argv[1])
COMMA = "hu_HU.UTF-8"
POINT = "en_US.UTF-8"
SEEDS = (1, 86399999)
DIALECTS = ("linuxcnc", "grbl", "fanuc", "ascii")
# A short run keeps rs274's work small and still crosses every pass.
SHORT = ["--revolutions", "0.2"]

# The header's accented letters (Windows-1250 bytes) and the plain ones
# beneath them.
PLAIN_LETTERS = bytes.maketrans(b"\xe1\xe9\xf3\xf6\xfc", b"aeoou")

def generate(locale, options, name):
    result = subprocess.run([KORVANE, "generate", "--quiet", "--output", name] + options,
                            env=bare_environment(locale), capture_output=True)
    if result.returncode != 0:
        raise RuntimeError("korvane generate %s: %s" % (options, result.stderr.decode("latin-1")))
    with open(name, "rb") as program:
        return program.read()


def with_separator(options, separator):
    return [option.replace(".", separator) for option in options]


# The window's own file read under a point locale: the moves every dialect
# must make.
def reference_moves(seed):
    data = generate(POINT, ["--seed", str(seed)] + SHORT, "reference.tap")
    return read_program(data, ".").moves


# LinuxCNC's interpreter's canonical moves: STRAIGHT_TRAVERSE and
# STRAIGHT_FEED give X, Y, Z first.
def rs274_moves(name):
    result = subprocess.run(["rs274", "-g", name, "canonical.txt"], stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=600)
    said = [line for line in (result.stdout + result.stderr).decode("latin-1").splitlines()
            if line.strip() and line.strip() != "executing"]
    with open("canonical.txt", encoding="latin-1") as canonical:
        lines = canonical.read().splitlines()
    moves = []
    for line in lines:
        found = re.search(r"STRAIGHT_(TRAVERSE|FEED)\(([^,]+), ([^,]+), ([^,]+),", line)
        if found:
            kind = 0 if found.group(1) == "TRAVERSE" else 1
            moves.append((kind,) + tuple(float(found.group(i)) for i in (2, 3, 4)))
    ended = any("PROGRAM_END" in line for line in lines)
    return moves, ended, said


# bCNC's own reading, where Debian's bcnc is installed: run by the system's
# Python, which has bCNC's modules.
BCNC = "/usr/share/bcnc/bCNC"
SYSTEM_PYTHON = "/usr/bin/python3"


def bcnc_positions(name, locale):
    result = subprocess.run(
        [SYSTEM_PYTHON, os.path.join(os.path.dirname(os.path.abspath(__file__)), "bcnc_moves.py"),
         BCNC, name], env=bare_environment(locale, HOME=os.getcwd()),
        capture_output=True, timeout=600)
    lines = result.stdout.decode("latin-1").splitlines()
    if result.returncode != 0 or not lines:
        return {"error": result.stderr.decode("latin-1")[-300:]}
    return json.loads(lines[-1])


# Positions without the repeats of one after another.
def path_of(positions):
    path = []
    for position in positions:
        if not path or any(abs(a - b) >= 5e-7 for a, b in zip(path[-1], position)):
            path.append(tuple(position))
    return path


def same_moves(read, expected):
    return len(read) == len(expected) and all(
        a[0] == b[0] and all(abs(a[i] - b[i]) < 5e-7 for i in (1, 2, 3))
        for a, b in zip(read, expected))


def check_rules(dialect, data, reading, what):
    if any(byte > 0x7F for byte in data):
        fail(what + ": a byte above 0x7F")
    if dialect == "ascii":
        return
    modes = reading.modes_at_first_move
    wanted = {"units": "mm", "plane": "XY", "distance": "absolute", "feed_mode": "per minute"}
    if modes != wanted:
        fail("%s: the modes at the first move are %s" % (what, modes))
    if dialect == "fanuc":
        lines = data.split(b"\r\n")
        if lines[0] != b"%" or lines[-2] != b"%" or lines[-1] != b"":
            fail(what + ": not between % lines")
        if reading.program_number is None or not lines[1].startswith(b"O"):
            fail(what + ": no O number after the first %")
        if re.search(rb"[a-z]", data):
            fail(what + ": small letters, which Fanuc's input drops")


def check_dialects():
    for seed in SEEDS:
        expected = reference_moves(seed)
        for dialect in DIALECTS:
            for locale, separator in ((COMMA, ","), (POINT, ".")):
                what = "%s, seed %d, %s" % (dialect, seed, locale)
                options = ["--seed", str(seed), "--dialect", dialect] + with_separator(SHORT, separator)
                name = "%s-%d-%s.ngc" % (dialect, seed, separator)
                data = generate(locale, options, name)
                written_with = separator if dialect == "ascii" else "."
                try:
                    reading = read_program(data, written_with)
                except ProgramError as error:
                    fail("%s: %s" % (what, error))
                    continue
                check_rules(dialect, data, reading, what)
                if dialect == "ascii":
                    design = generate(locale, options[:2] + options[4:], "design.tap")
                    if data != design.translate(PLAIN_LETTERS):
                        fail(what + ": not the window's file with plain letters")
                if not same_moves([m[:4] for m in reading.moves], [m[:4] for m in expected]):
                    fail(what + ": the moves differ from the window's program's")
                if os.path.isdir(BCNC):
                    loaded = bcnc_positions(name, locale)
                    if "error" in loaded:
                        fail("%s: bCNC cannot load it: %s" % (what, loaded["error"]))
                    elif written_with == "." and path_of(loaded["positions"]) != path_of(
                            [m[1:4] for m in reading.moves]):
                        fail(what + ": bCNC's path differs from the file's")
                if shutil.which("rs274") and written_with == ".":
                    moves, ended, said = rs274_moves(name)
                    if said:
                        fail("%s: rs274 says %s" % (what, said[:3]))
                    if not ended or not same_moves(moves, [m[:4] for m in reading.moves]):
                        fail("%s: rs274 read %d moves (%s), the file has %d" %
                             (what, len(moves), "to the end" if ended else "not to the end",
                              len(reading.moves)))
    if not shutil.which("rs274"):
        print("rs274 (linuxcnc-uspace) is not installed: rs274 read none of them")
    if not os.path.isdir(BCNC):
        print("bCNC (bcnc) is not installed: bCNC loaded none of them")


# --feed changes the F words and nothing else: the feed as typed (with the
# locale's separator), written with the file's.
def check_feed():
    cases = [(COMMA, [], "1234,5", "F1234,5"),
             (POINT, ["--dialect", "linuxcnc"], "1500", "F1500"),
             (COMMA, ["--dialect", "fanuc"], "95,25", "F95.25"),
             (COMMA, ["--decimal-point"], "0.75", "F0.75")]
    for locale, options, feed, word in cases:
        what = "--feed %s %s under %s" % (feed, " ".join(options), locale)
        plain = generate(locale, ["--seed", "7"] + options, "plain.tap").split(b"\r\n")
        fed = generate(locale, ["--seed", "7", "--feed", feed] + options, "fed.tap").split(b"\r\n")
        if len(plain) != len(fed):
            fail(what + ": another number of lines")
            continue
        changed = [(a, b) for a, b in zip(plain, fed) if a != b]
        if len(changed) != 3 or any(a != b"G1 F800" or b != b"G1 " + word.encode()
                                    for a, b in changed):
            fail("%s: the lines changed are %s" % (what, changed[:4]))


# --direction cw: every point of every pass mirrored in its plane (circle Y
# negated: machine Y on X-Y and Y-Z, machine Z on X-Z), nothing else changed;
# the X-Y pass's angle goes round negatively to the same end.
def check_direction():
    for locale, separator in ((COMMA, ","), (POINT, ".")):
        options = ["--seed", "1"] + with_separator(["--revolutions", "0.05"], separator)
        ccw = generate(locale, options, "ccw.tap").split(b"\r\n")
        cw = generate(locale, options + ["--direction", "cw"], "cw.tap").split(b"\r\n")
        if len(ccw) != len(cw):
            fail("cw under %s: another number of lines" % locale)
            continue
        passes = -1
        xy_angles = []
        for a, b in zip(ccw, cw):
            if a.startswith(b"G1 "):
                passes += 1
            mirrored = a
            if a.startswith(b"X"):
                words = a.split(b" ")
                axis = 1 if passes in (0, 1) else 2
                value = words[axis][1:]
                if value.startswith(b"-"):
                    value = value[1:]
                elif value.strip(b"0" + separator.encode()):
                    value = b"-" + value
                words[axis] = words[axis][:1] + value
                mirrored = b" ".join(words)
                if passes == 0:
                    x, y = (float(w[1:].replace(separator.encode(), b".")) for w in b.split(b" ")[:2])
                    xy_angles.append(math.degrees(math.atan2(y, x)))
            if b != mirrored:
                fail("cw under %s: %r where the mirror of %r is %r" % (locale, b, a, mirrored))
                break
        if not xy_angles or not (-20.5 < xy_angles[-1] < -17.5) or xy_angles[0] > 0:
            fail("cw under %s: the X-Y pass's angles run %s" % (locale, xy_angles[:3]))


run_checks([check_dialects, check_feed, check_direction],
           "every dialect read as written; --feed and --direction change what they say")
