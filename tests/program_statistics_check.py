#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a program will do, as korvane generate tells it (its summary line
and --json) and as korvane stats reads it from the file, against the figures
this test computes from the file itself with its own G-code reader
(gcode_reader.py): for two seeds, the window's file with decimal commas and
points, and the Fanuc dialect. Then korvane stats on files it must refuse.

Usage: program_statistics_check.py KORVANE_PROGRAM"""

import json
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_runner import bare_environment, fail, failures, run_checks  # noqa: E402
from gcode_reader import figures, read_program  # noqa: E402

KORVANE = os.path.abspath(sys.argv[1])
COMMA = "hu_HU.UTF-8"
POINT = "en_US.UTF-8"

# Seed, locale, the separator the file is written with, options.
RUNS = [
    (1, COMMA, ",", []),
    (86399999, POINT, ".", ["--feed", "1234.5", "--direction", "cw", "--planes", "xy,xz"]),
    (1, COMMA, ".", ["--dialect", "fanuc", "--revolutions", "2", "--angle-step", "5"]),
]

def korvane(arguments, locale):
    """Runs korvane in a bare environment under the locale."""
    return subprocess.run([KORVANE] + arguments, env=bare_environment(locale), capture_output=True)


def near(told, computed, tolerance):
    return told is not None and abs(told - computed) <= tolerance


# The figures of the file as this test computes them, beside those told.
def compare(told, data, separator, what):
    mine = figures(read_program(data, separator))
    turns = mine["turns"]
    checks = [
        ("feed_mm", near(told["feed_mm"], mine["feed_mm"], 0.0005)),
        ("rapid_mm", near(told["rapid_mm"], mine["rapid_mm"], 0.0005)),
        ("feed_mm_per_min", told["feed_mm_per_min"] == mine["feed"]),
        ("feed_time_s", near(told["feed_time_s"], mine["feed_time_s"], 0.0005)),
        ("feed_moves", told["feed_moves"] == mine["feed_moves"]),
        ("rapid_moves", told["rapid_moves"] == mine["rapid_moves"]),
        ("reach_mm", [tuple(told["reach_mm"][axis]) for axis in "xyz"] == mine["reach"]),
        ("steps", told["steps"] == len(mine["steps"])),
        ("shortest_step_mm", near(told["shortest_step_mm"], min(mine["steps"]), 0.0005)),
        ("longest_step_mm", near(told["longest_step_mm"], max(mine["steps"]), 0.0005)),
        ("turns", told["turns"] == len(turns)),
        ("median_turn_deg", near(told["median_turn_deg"], statistics.median(turns), 0.01)),
        ("turns_above_90_share",
         near(told["turns_above_90_share"], sum(t > 90 for t in turns) / len(turns), 0.00005)),
        ("blocks_per_s",
         near(told["blocks_per_s"], mine["feed_moves"] / mine["feed_time_s"], 0.0005)),
    ]
    for key, right in checks:
        if not right:
            fail("%s: %s is %s" % (what, key, told.get(key)))
    return mine


def number(text, separator):
    return float(text.replace(separator, "."))


# The summary line's short form: the length, the time at the feed and the
# reach, with the locale's separator.
def check_summary(line, mine, locale_separator, what):
    n = r"(-?[\d%s]+)" % re.escape(locale_separator)
    found = re.search(r": %s mm of feed, (?:(\d+) min )?(\d+(?:%s\d)?) s at F[\d%s]+, "
                      r"X %s to %s, Y %s to %s, Z %s to %s mm$" %
                      (n, re.escape(locale_separator), re.escape(locale_separator),
                       n, n, n, n, n, n), line)
    if not found:
        fail("%s: the summary line is %r" % (what, line))
        return
    groups = found.groups()
    seconds = int(groups[1] or 0) * 60 + number(groups[2], locale_separator)
    reach = [(number(groups[3 + 2 * a], locale_separator), number(groups[4 + 2 * a], locale_separator))
             for a in range(3)]
    if not (near(number(groups[0], locale_separator), mine["feed_mm"], 0.0005)
            and near(seconds, mine["feed_time_s"], 0.5) and reach == mine["reach"]):
        fail("%s: the summary line tells %r" % (what, line))


def check_runs():
    for seed, locale, separator, options in RUNS:
        what = "seed %d %s under %s" % (seed, " ".join(options), locale)
        name = "run-%d.tap" % len(failures)
        done = korvane(["generate", "--seed", str(seed), "--output", name, "--json"] +
                       [o.replace(".", ",") if locale == COMMA else o for o in options], locale)
        if done.returncode != 0:
            fail("%s: %s" % (what, done.stderr))
            continue
        told = json.loads(done.stdout)
        with open(name, "rb") as program:
            data = program.read()
        mine = compare(told["statistics"], data, separator, what)
        locale_separator = "," if locale == COMMA else "."
        check_summary(done.stderr.decode().rstrip("\n"), mine, locale_separator, what)
        read = korvane(["stats", "--json", name], POINT)
        if read.returncode != 0 or json.loads(read.stdout) != {"file": name,
                                                               "statistics": told["statistics"]}:
            fail("%s: korvane stats --json tells %r %r" % (what, read.stdout[:200], read.stderr))
        prose = korvane(["stats", name], locale)
        lines = prose.stdout.decode().splitlines()
        wanted = "feed moves:  %d, %s mm," % (mine["feed_moves"],
                                             ("%.3f" % mine["feed_mm"]).replace(".", locale_separator))
        if prose.returncode != 0 or lines[0] != name + ":" or not lines[1].startswith(wanted):
            fail("%s: korvane stats tells %r" % (what, lines[:2]))


GOOD = (b"(R\xe1diusz:30)\r\nG90 G0 X0 Y0 Z0\r\nG1 F800\r\nX1,000 Y2,000 Z0,500\r\n"
        b"X1,500 Y2,000 Z0,500\r\nG0 X0 Y0 Z0\r\nM30\r\n")

# A file korvane stats must refuse: its bytes and what the refusal says.
REFUSED = [
    (GOOD.replace(b"M30\r\n", b""), "no M30 at the end"),
    (GOOD.replace(b"X1,500", b"X1.500"), "line 5: '1.500' has a decimal point where the file has commas"),
    (GOOD.replace(b"\r\nG0 X0", b"\r\nG2 X0"), "line 6: G2 is no code"),
    (GOOD.replace(b"(R\xe1diusz:30)", b"(R\xe1diusz:30"), "line 1: a comment that does not close"),
    (GOOD.replace(b"Y2,000 Z0,500\r\nX1,5", b"Y2,000 Z0,5x0\r\nX1,5"), "line 4: '0,5x0' is no number"),
    (GOOD.replace(b"G1 F800\r\n", b"G1\r\n"), "line 4: a feed move before any F"),
    (GOOD + b"G1 X1\r\n", "line 8: more after M30"),
    (b"\x89PNG\r\n\x1a\n", "line 1:"),
]


def check_refusals():
    with open("good.tap", "wb") as good:
        good.write(GOOD)
    read = korvane(["stats", "--json", "good.tap"], COMMA)
    statistics_told = json.loads(read.stdout)["statistics"] if read.returncode == 0 else {}
    if statistics_told.get("feed_mm") != 2.791 or statistics_told.get("steps") != 1:
        fail("korvane stats on a small good file: %r %r" % (read.stdout, read.stderr))
    for data, said in REFUSED:
        with open("bad.tap", "wb") as bad:
            bad.write(data)
        read = korvane(["stats", "bad.tap"], COMMA)
        error = read.stderr.decode("latin-1")
        if read.returncode != 1 or read.stdout or not error.startswith("korvane: bad.tap: ") \
                or said not in error:
            fail("stats refuses %r with %d %r %r, not %r" % (data[:40], read.returncode,
                                                               read.stdout, error, said))
    for arguments, status, said in [(["stats", "missing.tap"], 1, "missing.tap: No such file"),
                                    (["stats", "."], 1, ".: Is a directory"),
                                    (["stats"], 2, "no program file named"),
                                    (["stats", "a", "b"], 2, "unexpected argument 'b'"),
                                    (["stats", "--fast", "a"], 2, "unknown option '--fast'")]:
        read = korvane(arguments, POINT)
        if read.returncode != status or said not in read.stderr.decode():
            fail("%s: %d %r" % (" ".join(arguments), read.returncode, read.stderr))


run_checks([check_runs, check_refusals], "every figure told equals the file's own")
