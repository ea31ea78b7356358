#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The include fence's rules, one small source tree per case."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import include_fence  # noqa: E402

# (file, include line, refused)
CASES = [
    ("toolpath/generation/program_file.cpp", '#include "numbers/number_text.h"', False),
    ("toolpath/generation/include/generation/file_space.h", '#include "files/free_space.h"', False),
    ("toolpath/numbers/number_text.cpp", '#include "numbers/binary_parts.h"', False),
    ("toolpath/path/include/path/parameters.h", '#include "generation/direction_turns.h"', True),
    ("toolpath/runtime/random_source.cpp", '#include "../generation/direction_turns.h"', True),
    ("toolpath/runtime/random_source.cpp", '#include "runtime/../generation/direction_turns.h"', True),
    ("toolpath/runtime/random_source.cpp", "#include <generation/direction_turns.h>", True),
    ("toolpath/numbers/number_text.cpp", '#include "files/text_file.h"', True),
    ("toolpath/files/text_file.cpp", '#include "numbers/number_text.h"', True),
    ("toolpath/command/generate_command.cpp", '#include "cli/generate_options.h"', True),
    ("toolpath/runtime/trigonometry.cpp", '#include "trigonometry.h"', True),
    ("toolpath/runtime/trigonometry.cpp", "#include <cmath>", False),
    ("toolpath/runtime/trigonometry.cpp", "  #  include <sys/stat.h>", False),
    ("cli/generate_options.cpp", '#include "command/generate_command.h"', False),
    ("cli/generate_options.cpp", '#include "window/main_window.h"', True),
    ("window/main_window.cpp", '#include "cli/generate_options.h"', True),
    ("window/main_window.cpp", "#include <QLineEdit>", False),
    ("window/plane_views.h", '#include "toolpath/generation/include/generation/view_geometry.h"', True),
    ("window/main_window.cpp", '#include "tests/fixed_surroundings.h"', True),
    ("app/main.cpp", '#include "window/main_window.h"', False),
    ("app/icon/draw_icon.cpp", '#include "window/pass_colors.h"', False),
    ("tests/generate_command_test.cpp", '#include "../window/main_window.h"', False),
]


class IncludeFenceTest(unittest.TestCase):
    def test_each_include_is_judged_by_the_table(self):
        for file, line, refused in CASES:
            with self.subTest(file=file, line=line), tempfile.TemporaryDirectory() as directory:
                root = pathlib.Path(directory)
                source = root / file
                source.parent.mkdir(parents=True)
                source.write_text("// a source\n" + line + "\n", encoding="utf-8")
                found = include_fence.refusals(root)
                if refused:
                    self.assertEqual(len(found), 1)
                    self.assertTrue(found[0].startswith(f"{file}:2: "), found[0])
                else:
                    self.assertEqual(found, [])

    def test_the_program_keeps_to_the_table(self):
        root = pathlib.Path(__file__).resolve().parent.parent
        self.assertEqual(include_fence.refusals(root), [])


if __name__ == "__main__":
    unittest.main()
