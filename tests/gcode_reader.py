# SPDX-License-Identifier: GPL-3.0-or-later
"""A G-code reader of its own, written from the language's rules as
LinuxCNC's G-code overview gives them (RS274/NGC): a line is words, each a
letter and a number; text in parentheses is a comment and ends on its line;
a line holding only "%" may open and close the file; M2 or M30 ends the
program. It follows the modes a straight move needs (G0/G1, G20/G21, G17,
G90/G91, G94, F) and tells the position after every block that moves or
selects a motion, as an interpreter's canonical moves do."""

import math
import re

# A number as the language writes it, with the separator the file uses.
def number_pattern(separator):
    point = re.escape(separator)
    return r"[+-]?(?:\d+(?:%s\d*)?|%s\d+)" % (point, point)


class ProgramError(Exception):
    pass


class Reading:
    """What a program comes to: its moves (kind, X, Y, Z, feed), its
    comments, whether it ended with M2/M30, and the modes in force when its
    first move was made. positioned holds the moves of the blocks with an
    axis word alone, those that take the tool somewhere."""

    def __init__(self):
        self.moves = []
        self.positioned = []
        self.comments = []
        self.ended = False
        self.modes_at_first_move = None
        self.percent_lines = 0
        self.program_number = None


def read_program(data, separator="."):
    """Reads the bytes of a program; raises ProgramError at the first line
    that breaks the rules."""
    text = data.decode("latin-1")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    word = re.compile(r"([A-Za-z])\s*(%s)" % number_pattern(separator))
    reading = Reading()
    modes = {"units": None, "plane": None, "distance": None, "feed_mode": None}
    motion = None
    feed = None
    position = [0.0, 0.0, 0.0]
    for number, raw in enumerate(lines, 1):
        line = raw[:-1] if raw.endswith("\r") else raw
        if line.strip() == "%":
            reading.percent_lines += 1
            if reading.percent_lines == 2:
                break
            continue
        # After the program's end only the closing percent line counts.
        if reading.ended:
            continue
        code = ""
        rest = line
        while rest:
            opening = rest.find("(")
            if opening < 0:
                code += rest
                break
            closing = rest.find(")", opening)
            if closing < 0:
                raise ProgramError("line %d: a comment that does not close" % number)
            if "(" in rest[opening + 1 : closing]:
                raise ProgramError("line %d: a comment inside a comment" % number)
            reading.comments.append(rest[opening + 1 : closing])
            code += rest[:opening] + " "
            rest = rest[closing + 1 :]
        words = []
        at = 0
        stripped = code.rstrip()
        while at < len(stripped):
            if stripped[at].isspace():
                at += 1
                continue
            found = word.match(stripped, at)
            if not found:
                raise ProgramError("line %d: no word at %r" % (number, stripped[at:]))
            words.append((found.group(1).upper(), found.group(2).replace(separator, ".")))
            at = found.end()
        axes = {}
        selects_motion = False
        for letter, value in words:
            if letter == "O":
                if reading.moves or not re.fullmatch(r"\d{4}", value) or int(value) == 0:
                    raise ProgramError("line %d: O%s is no program number" % (number, value))
                reading.program_number = int(value)
            elif letter == "G":
                g = float(value)
                if g in (0, 1):
                    motion = int(g)
                    selects_motion = True
                elif g in (20, 21):
                    modes["units"] = "inch" if g == 20 else "mm"
                elif g in (17, 18, 19):
                    modes["plane"] = {17: "XY", 18: "XZ", 19: "YZ"}[int(g)]
                elif g in (90, 91):
                    modes["distance"] = "absolute" if g == 90 else "incremental"
                elif g in (93, 94, 95):
                    modes["feed_mode"] = {93: "inverse", 94: "per minute", 95: "per rev"}[int(g)]
                else:
                    raise ProgramError("line %d: G%s is not one this reader knows" % (number, value))
            elif letter == "M":
                if float(value) not in (2, 30):
                    raise ProgramError("line %d: M%s is not one this reader knows" % (number, value))
                reading.ended = True
            elif letter in "XYZ":
                if letter in axes:
                    raise ProgramError("line %d: %s twice" % (number, letter))
                axes[letter] = float(value)
            elif letter == "F":
                feed = float(value)
                if feed <= 0:
                    raise ProgramError("line %d: a feed of %s" % (number, value))
            else:
                raise ProgramError("line %d: the letter %s" % (number, letter))
        if axes and motion is None:
            raise ProgramError("line %d: a move before any G0 or G1" % number)
        if axes or selects_motion:
            if modes["distance"] == "incremental":
                raise ProgramError("line %d: incremental moves" % number)
            for index, letter in enumerate("XYZ"):
                if letter in axes:
                    position[index] = axes[letter]
            if motion == 1 and feed is None:
                raise ProgramError("line %d: a feed move without a feed" % number)
            if reading.modes_at_first_move is None:
                reading.modes_at_first_move = dict(modes)
            reading.moves.append((motion, position[0], position[1], position[2], feed))
            if axes:
                reading.positioned.append(reading.moves[-1])
    if reading.percent_lines == 1:
        raise ProgramError("a file opened with % that does not close with %")
    if not reading.ended:
        raise ProgramError("the program does not end with M2 or M30")
    return reading


def figures(reading):
    """What the program's moves will do, computed here from the positions
    read: the tool starts at the origin; a step is a feed move right after a
    feed move; a turn is the angle between two successive steps of nonzero
    length (none across a rapid move), from their cosine."""
    at = (0.0, 0.0, 0.0)
    result = {"feed_mm": 0.0, "rapid_mm": 0.0, "feed_time_s": 0.0, "feed_moves": 0,
              "rapid_moves": 0, "steps": [], "turns": [], "feed": None}
    reached = []
    previous_kind = None
    last_step = None
    for kind, x, y, z, feed in reading.positioned:
        to = (x, y, z)
        delta = tuple(b - a for a, b in zip(at, to))
        length = math.sqrt(sum(d * d for d in delta))
        if kind == 0:
            result["rapid_mm"] += length
            result["rapid_moves"] += 1
            last_step = None
        else:
            result["feed_mm"] += length
            result["feed_time_s"] += length / feed * 60
            result["feed_moves"] += 1
            if result["feed"] is None:
                result["feed"] = feed
            if previous_kind == 1:
                result["steps"].append(length)
                if length > 0:
                    if last_step is not None:
                        cosine = sum(a * b for a, b in zip(last_step[0], delta)) / (
                            last_step[1] * length)
                        result["turns"].append(math.degrees(math.acos(max(-1.0, min(1.0, cosine)))))
                    last_step = (delta, length)
        previous_kind = kind
        reached.append(to)
        at = to
    result["reach"] = [(min(p[axis] for p in reached), max(p[axis] for p in reached))
                       for axis in range(3)]
    return result
