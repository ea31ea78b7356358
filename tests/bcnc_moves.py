# SPDX-License-Identifier: GPL-3.0-or-later
"""Loads a program as bCNC's editor does (Debian's bcnc: its GCode.load,
which reads the file as the locale's text) and prints, as JSON, the
position bCNC's interpreter is at after every line it took for G-code; a
file it cannot load prints {"error": ...}.

Usage: /usr/bin/python3 bcnc_moves.py BCNC_DIRECTORY PROGRAM"""

import contextlib
import io
import json
import sys

sys.path[:0] = [sys.argv[1], sys.argv[1] + "/lib"]
with contextlib.redirect_stdout(io.StringIO()):
    import CNC  # noqa: E402

program = CNC.GCode()
positions = []
motion_end = program.cnc.motionEnd


def recording_motion_end():
    motion_end()
    positions.append([program.cnc.x, program.cnc.y, program.cnc.z])


program.cnc.motionEnd = recording_motion_end
try:
    loaded = program.load(sys.argv[2])
except UnicodeDecodeError as error:
    print(json.dumps({"error": str(error)}))
    sys.exit(0)
print(json.dumps({"loaded": loaded, "positions": positions}))
