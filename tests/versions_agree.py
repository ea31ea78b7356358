#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that everything naming Korvane's version names the one CMake's
project() gives: the program's --version, the manual page's footer, the
AppStream metainfo's newest release and the version file the Windows
installer is made with, and that debian/changelog's newest entry packages
that version (its upstream part: no epoch, no Debian revision). Without a
debian/changelog (a tree without the packaging) that part is skipped.
  versions_agree.py VERSION SOURCE-DIR KORVANE MAN-PAGE METAINFO VERSION-FILE"""

import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SKIPPED = 77


def upstream_version(changelog_path):
    """The upstream part of the newest entry's version: what stands between
    an epoch's colon and the Debian revision's last hyphen."""
    with open(changelog_path, encoding="utf-8") as changelog:
        first_line = changelog.readline()
    match = re.match(r"^\S+ \((?:\d+:)?(.+?)(?:-[^-)]+)?\) ", first_line)
    if not match:
        sys.exit(f"FAIL: debian/changelog's first line names no version: {first_line}")
    return match.group(1)


def manual_page_version(path):
    """The version in the .TH line's footer, "korvane VERSION"."""
    with open(path, encoding="utf-8") as page:
        for line in page:
            match = re.match(r'^\.TH \S+ \S+ \S+ "korvane ([^"]*)"', line)
            if match:
                return match.group(1)
    return None


def newest_release(metainfo_path):
    releases = ElementTree.parse(metainfo_path).getroot().find("releases")
    return releases[0].get("version") if releases is not None and len(releases) else None


def main():
    version, source_dir, korvane, man_page, metainfo, version_file = sys.argv[1:]
    answer = subprocess.run([korvane, "--version"], capture_output=True, text=True, check=False).stdout
    with open(version_file, encoding="utf-8") as file:
        installer_version = file.read().strip()
    named = {
        "korvane --version": answer.removeprefix("korvane ").rstrip("\n"),
        "the manual page's footer": manual_page_version(man_page),
        "the metainfo's newest release": newest_release(metainfo),
        "the Windows installer's version file": installer_version,
    }
    changelog = os.path.join(source_dir, "debian", "changelog")
    if os.path.exists(changelog):
        named["debian/changelog's upstream version"] = upstream_version(changelog)
    disagreeing = [f"{where} names {found!r}" for where, found in named.items() if found != version]
    if disagreeing:
        sys.exit(f"FAIL: CMake's project() names {version}, but " + "; ".join(disagreeing))
    print(f"All name {version}: " + ", ".join(named))
    if not os.path.exists(changelog):
        print("No debian/changelog in this tree: its version is not checked")
        sys.exit(SKIPPED)


main()
