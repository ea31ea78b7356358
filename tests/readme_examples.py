#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the command-line examples of the README exactly as written, with the
built korvane first on PATH and an ssh that runs its command here, and checks
what each leaves behind.
  readme_examples.py README.md KORVANE"""
import json
import os
import re
import subprocess
import sys
import tempfile

FAKE_SSH = """#!/bin/sh
# ssh HOST COMMAND: runs COMMAND here, in the directory "$1" stands for.
mkdir -p "$1" && cd "$1" && shift && exec sh -c "$*"
"""


def examples(readme):
    """The indented block after "the same program every time": the commands,
    continuation lines joined, with their comments."""
    text = open(readme, encoding="utf-8").read()
    start = text.index("    # the same program every time")
    block = []
    for line in text[start:].splitlines():
        if line and not line.startswith("    "):
            break
        block.append(line[4:])
    return "\n".join(block).strip() + "\n"


def hungarian():
    """The Hungarian locale, with LOCPATH where the build made its locales."""
    environment = {"LC_ALL": "hu_HU.UTF-8"}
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


def check(directory, program):
    failures = []
    outcome_text = open(os.path.join(directory, "outcome.json"), encoding="utf-8").read()
    try:
        outcome = json.loads(outcome_text)
    except ValueError:
        failures.append("outcome.json is not JSON: %r" % outcome_text)
        outcome = {}
    if outcome.get("seed") != 7 or outcome.get("file") != "-":
        failures.append("outcome.json tells another run: %r" % outcome_text)
    shipped = open(os.path.join(directory, "machine", "quelm.tap"), "rb").read()
    expected = subprocess.run([program, "generate", "--seed", "7", "--output", "-", "-q"],
                              env=hungarian(), capture_output=True).stdout
    if shipped != expected or outcome.get("bytes") != len(shipped):
        failures.append("the program sent over ssh is not seed 7's")
    radii = [name for name in os.listdir(directory) if re.fullmatch(r"kor-\d+\.tap", name)]
    if len(radii) != 20:
        failures.append("the loop wrote %d programs, not 20" % len(radii))
    small = open(os.path.join(directory, "small.tap"), "rb").read()
    if b"(R\xe1diusz:12.5)" not in small:
        failures.append("small.tap does not record a radius of 12.5")
    if not open(os.path.join(directory, "quelm.tap"), "rb").read().endswith(b"M30\r\n"):
        failures.append("quelm.tap is not a whole program")
    return failures


def main():
    readme, program = sys.argv[1:3]
    script = examples(readme)
    with tempfile.TemporaryDirectory() as directory:
        result = run(script, program, directory)
        if result.returncode != 0:
            print("The README's examples failed (%d):\n%s\n%s" %
                  (result.returncode, script, result.stderr.decode(errors="replace")))
            return 1
        failures = check(directory, program)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
