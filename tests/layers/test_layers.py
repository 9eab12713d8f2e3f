#!/usr/bin/env python3
"""The layering, checked: scripts/check-layers names includes that break it, and a build
without one of its layers fails when it is configured."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers")


def write(root, name, text=""):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def run_check(root):
    return subprocess.run(
        [sys.executable, CHECK, root], capture_output=True, text=True, check=False
    )


class IncludeCheck(unittest.TestCase):
    # The including file, its include line, the file it names, and what the check must say
    # about it (None: nothing, the include keeps to the layers).
    CASES = [
        ("host/Main.cpp", '#include "core/Log.h"', "core/Log.h", None),
        ("host/Main.cpp", '#include "host/Main.h"', "host/Main.h", None),
        ("frame/App.cpp", "#include <host/Main.h>", "host/Main.h", None),
        ("renderer/Draw.cpp", '#include "Stacks.h"', "renderer/Stacks.h", None),
        ("platform/audio/Bass.cpp", '#include "platform/fs/Path.h"', "platform/fs/Path.h", None),
        ("platform/fs/Path.cpp", '#include "platform/win/Win.h"', "platform/win/Win.h", None),
        ("core/Log.cpp", '#include "host/Main.h"', "host/Main.h", "host is above core"),
        ("host/Main.cpp", '#  include "frame/App.h"', "frame/App.h", "frame is above host"),
        (
            "renderer/Draw.cpp",
            '#include "../host/Main.h"',
            "host/Main.h",
            "host is above renderer",
        ),
        (
            "script/Lua.cpp",
            '#include "settings/Store.h"',
            "settings/Store.h",
            "script and settings are neighbours",
        ),
        (
            "platform/win/Win.cpp",
            '#include "platform/fs/Path.h"',
            "platform/fs/Path.h",
            "platform/win may not use platform/fs",
        ),
        (
            "platform/d3d9/Device.cpp",
            '#include "platform/audio/Bass.h"',
            "platform/audio/Bass.h",
            "platform/d3d9 may not use platform/audio",
        ),
        (
            "platform/Top.cpp",
            '#include "platform/win/Win.h"',
            "platform/win/Win.h",
            "platform/Top.cpp lies in no platform folder",
        ),
        ("platform/win/Win.cpp", '#include "core/Log.h"', "core/Log.h", "core is above platform"),
        (
            "online/Post.cpp",
            '#include "tests/common/Fake.h"',
            "tests/common/Fake.h",
            "tests stands beside the layers",
        ),
    ]

    def test_each_include_is_judged_by_the_layers(self):
        for source, line, target, expected in self.CASES:
            with self.subTest(source=source, line=line), tempfile.TemporaryDirectory() as root:
                write(root, target)
                write(root, source, "// a file\n%s\nint x;\n" % line)
                result = run_check(root)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, "")
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn("%s:2: includes %s: %s" % (source, target, expected),
                                  result.stderr)

    def test_a_system_header_is_no_layer(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "core/Log.cpp", '#include <string>\n#include "zlib.h"\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 0, result.stderr)

    def test_every_planted_include_is_named(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "host/Main.h")
            write(root, "frame/App.h")
            write(root, "core/A.cpp", '#include "host/Main.h"\n#include "frame/App.h"\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("core/A.cpp:1: includes host/Main.h", result.stderr)
            self.assertIn("core/A.cpp:2: includes frame/App.h", result.stderr)
            self.assertIn("2 includes break the layering", result.stderr)

    def test_the_tree_keeps_to_the_layers(self):
        result = run_check(ROOT)
        self.assertEqual(result.returncode, 0, result.stderr)


def copy_sources(destination):
    """The project's sources without its build trees and its git link."""
    left_out = lambda folder, names: [
        name for name in names if folder == ROOT and (name.startswith("build") or name == ".git")
    ]
    shutil.copytree(ROOT, destination, ignore=left_out)


class MissingLayer(unittest.TestCase):
    # The folder taken away, or None for the whole tree.
    CASES = [None, "renderer", "settings", "online", "platform/vcl"]

    def test_configuring_without_a_layer_fails_naming_it(self):
        for missing in self.CASES:
            with self.subTest(missing=missing), tempfile.TemporaryDirectory() as temp:
                source, build = os.path.join(temp, "source"), os.path.join(temp, "build")
                copy_sources(source)
                if missing:
                    shutil.rmtree(os.path.join(source, missing))
                result = subprocess.run(
                    ["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DBENCH=OFF"],
                    capture_output=True,
                    text=True,
                    check=False,
                )
                if missing is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertNotEqual(result.returncode, 0, result.stdout)
                    self.assertIn('"%s"' % os.path.basename(missing), result.stderr)


if __name__ == "__main__":
    unittest.main()
