#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks every #include of the program's sources against the layers.

Each source under toolpath/<layer>/, cli/, window/ and app/ belongs to a
layer; an include that names a layer ("numbers/number_text.h") must name
the file's own layer or one the table allows it. An include that climbs
("../") or that names no layer in quotes is refused too, since it reaches a
header around the include roots. Prints one line per refused include and
exits with 1 when there is any.
"""

import pathlib
import re
import sys

CORE = ["runtime", "numbers", "files", "path", "generation", "command"]

# The layers each layer may include besides its own.
ALLOWED = {
    "runtime": set(),
    "numbers": {"runtime"},
    "files": {"runtime"},
    "path": {"runtime"},
    "generation": {"path", "numbers", "files", "runtime"},
    "command": {"generation", "path", "numbers", "files", "runtime"},
    "cli": set(CORE),
    "window": set(CORE),
    "app": set(CORE) | {"cli", "window"},
}

# Names that are include roots somewhere in the tree, though no layer of the
# program may include through them.
OTHER_ROOTS = {"toolpath", "tests", "bench"}

SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative):
    """The layer a source file belongs to, or None outside the layers."""
    parts = relative.parts
    if parts[0] == "toolpath" and len(parts) > 2 and parts[1] in CORE:
        return parts[1]
    if parts[0] in ("cli", "window", "app"):
        return parts[0]
    return None


def refusal(layer, quote, header):
    """Why a file of layer may not include header, or None when it may."""
    if "../" in header or header.startswith(".."):
        return "climbs out of the include roots"
    first = header.split("/", 1)[0] if "/" in header else None
    if first in OTHER_ROOTS:
        return f"reaches into {first}/, which no layer includes through"
    if first in ALLOWED:
        if first == layer or first in ALLOWED[layer]:
            return None
        return f"{layer} may not use {first}"
    if quote == '"':
        return "names no layer"
    return None


def refusals(root):
    """Every refused include under root, as 'file:line: header: reason'."""
    lines = []
    sources = [path for top in ("toolpath", "cli", "window", "app") for path in (root / top).rglob("*")]
    for path in sorted(sources):
        relative = path.relative_to(root)
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        layer = layer_of(relative)
        if layer is None:
            continue
        text = path.read_text(encoding="utf-8")
        for number, line in enumerate(text.splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            reason = refusal(layer, match.group(1), match.group(2))
            if reason:
                lines.append(f"{relative}:{number}: {match.group(2)}: {reason}")
    return lines


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = refusals(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
