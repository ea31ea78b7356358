#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the command-line examples of the README and of docs/ exactly as
written, with the built korvane first on PATH and an ssh that runs its
command here, and checks what they leave behind. An example is the code
block after a line "<!-- example -->"; a file's examples run one after
another in a directory of their own. The README's sample of a program, the
block after "<!-- sample: COMMAND -->", must be what COMMAND writes, and
every link to a file of the tree must find it.
  readme_examples.py SOURCE_DIRECTORY KORVANE"""
import glob
import json
import math
import os
import re
import subprocess
import sys
import tempfile

FAKE_SSH = """#!/bin/sh
# ssh HOST COMMAND: runs COMMAND here, in the directory "$1" stands for.
mkdir -p "$1" && cd "$1" && shift && exec sh -c "$*"
"""

MARKER = re.compile(r"^( *)<!-- (example|sample: (.*)) -->$")


def marked_blocks(path):
    """(marker, command of a sample or None, block) for every marked code
    block: the indented lines after the marker, blank lines within kept,
    with the block's indentation taken off."""
    lines = open(path, encoding="utf-8").read().splitlines()
    blocks = []
    for number, line in enumerate(lines):
        marker = MARKER.match(line)
        if not marker:
            continue
        indent = " " * (len(marker.group(1)) + 4)
        following = number + 1
        while following < len(lines) and not lines[following].strip():
            following += 1
        block = []
        for text in lines[following:]:
            if text.strip() and not text.startswith(indent):
                break
            block.append(text[len(indent):])
        if not "".join(block).strip():
            raise ValueError("%s:%d: a marker with no code block after it" % (path, number + 1))
        blocks.append((marker.group(2), marker.group(3), "\n".join(block).strip() + "\n"))
    return blocks


def examples(path):
    return "".join(block for marker, _, block in marked_blocks(path) if marker == "example")


def hungarian():
    """A Hungarian desktop's locale, with LOCPATH where the build made its
    locales."""
    environment = {"LANG": "hu_HU.UTF-8"}
    if "LOCPATH" in os.environ:
        environment["LOCPATH"] = os.environ["LOCPATH"]
    return environment


def run(script, program, directory):
    bin_directory = os.path.join(directory, "bin")
    os.makedirs(bin_directory)
    os.symlink(os.path.abspath(program), os.path.join(bin_directory, "korvane"))
    with open(os.path.join(bin_directory, "ssh"), "w") as ssh:
        ssh.write(FAKE_SSH)
    os.chmod(os.path.join(bin_directory, "ssh"), 0o755)
    environment = {"PATH": bin_directory + ":/usr/bin:/bin", "HOME": directory, **hungarian()}
    return subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=directory,
                          env=environment, capture_output=True, timeout=600)


def read(directory, name):
    return open(os.path.join(directory, name), "rb").read()


def feed_length(program):
    """The length of a program's feed moves, each pass from the origin."""
    length, here = 0.0, (0.0, 0.0, 0.0)
    for line in program.decode("cp1250").split("\r\n"):
        if line.startswith("G0") or line.startswith("G90"):
            here = (0.0, 0.0, 0.0)
        elif line.startswith("X"):
            point = tuple(float(word[1:]) for word in line.split())
            length += math.dist(here, point)
            here = point
    return length


def check_readme(directory, program, output):
    failures = []
    outcome_text = read(directory, "outcome.json").decode()
    try:
        outcome = json.loads(outcome_text)
    except ValueError:
        failures.append("outcome.json is not JSON: %r" % outcome_text)
        outcome = {}
    if outcome.get("seed") != 7 or outcome.get("file") != "-":
        failures.append("outcome.json tells another run: %r" % outcome_text)
    shipped = read(os.path.join(directory, "machine"), "quelm.tap")
    expected = subprocess.run([program, "generate", "--seed", "7", "--output", "-", "-q"],
                              env=hungarian(), capture_output=True).stdout
    if shipped != expected or outcome.get("bytes") != len(shipped):
        failures.append("the program sent over ssh is not seed 7's")
    radii = [name for name in os.listdir(directory) if re.fullmatch(r"kor-\d+\.tap", name)]
    if len(radii) != 20:
        failures.append("the loop wrote %d programs, not 20" % len(radii))
    if b"(R\xe1diusz:12.5)" not in read(directory, "small.tap"):
        failures.append("small.tap does not record a radius of 12.5")
    commas = read(directory, "quelm.tap")
    if b"X" not in commas or b"," not in commas:
        failures.append("quelm.tap is not a program with decimal commas")
    if read(directory, "quelm-points.tap") != commas.replace(b",", b"."):
        failures.append("quelm-points.tap is not quelm.tap with points for its commas")
    plain = read(directory, "quelm-ascii.tap")
    if not plain.startswith(b"(Radiusz:30)\r\n(Max. kiteres:2)\r\n") or max(plain) > 127:
        failures.append("quelm-ascii.tap's header is not plain letters: %r" % plain[:40])
    length = re.search(rb"^(\d+) mm of feed moves, (\d+\.\d) minutes at F800$", output, re.M)
    expected_length = feed_length(read(directory, "circle.tap"))
    if not length or abs(int(length.group(1)) - expected_length) > 1 \
            or abs(float(length.group(2)) - expected_length / 800) > 0.05:
        failures.append("the length command printed %r, not %.0f mm" % (output, expected_length))
    return failures


def check_sample(command, sample, program):
    """The sample's lines before "..." begin the program COMMAND writes,
    those after it end it."""
    with tempfile.TemporaryDirectory() as directory:
        result = run(command, program, directory)
        written = read(directory, "quelm.tap").decode("cp1250").split("\r\n")[:-1]
    lines = sample.splitlines()
    head, tail = lines[:lines.index("...")], lines[lines.index("...") + 1:]
    if result.returncode != 0 or written[:len(head)] != head or written[-len(tail):] != tail:
        return ["the README's sample is not what %s writes:\n%s" % (command, "\n".join(written[:10]))]
    return []


LINK = re.compile(r"\]\(([^)#\s]+)[^)]*\)|src=\"([^\"]+)\"")


def broken_links(path):
    """Every link to a file of the tree, and every picture, names one that
    is there."""
    text = open(path, encoding="utf-8").read()
    targets = [first or second for first, second in LINK.findall(text)]
    return ["%s links to %s, which is not there" % (path, target) for target in targets
            if "://" not in target and not target.startswith("mailto:")
            and not os.path.exists(os.path.join(os.path.dirname(path), target))]


def whole_programs(directory):
    """Every program an example left is whole."""
    return ["%s is not a whole program" % name
            for name in glob.glob("**/*.tap", root_dir=directory, recursive=True)
            if not read(directory, name).endswith(b"M30\r\n")]


def run_examples(path, program, check):
    script = examples(path)
    if not script:
        return []
    with tempfile.TemporaryDirectory() as directory:
        result = run(script, program, directory)
        if result.returncode != 0:
            return ["The examples of %s failed (%d):\n%s\n%s" %
                    (path, result.returncode, script, result.stderr.decode(errors="replace"))]
        return whole_programs(directory) + check(directory, program, result.stdout)


def main():
    source, program = sys.argv[1:3]
    readme = os.path.join(source, "README.md")
    failures = run_examples(readme, program, check_readme)
    samples = [(command, block) for marker, command, block in marked_blocks(readme) if command]
    if not samples:
        failures.append("the README shows no sample of a program")
    for command, block in samples:
        failures += check_sample(command, block, program)
    documents = sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    for path in documents:
        failures += run_examples(path, program, lambda *_: [])
    for path in [readme] + documents:
        failures += broken_links(path)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
