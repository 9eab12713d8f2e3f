#!/usr/bin/env python3
"""docs/SCRIPTING.md names every function the host publishes and every event it sends."""

import os
import re
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def read(name):
    with open(os.path.join(ROOT, name), encoding="utf-8") as file:
        return file.read()


def sources(*folders):
    for folder in folders:
        for parent, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    yield read(os.path.relpath(os.path.join(parent, name), ROOT))


def published_names():
    table = read("host/PublishedMethods.cpp")
    return re.findall(r'^\s*\{"(\w+)",', table, re.MULTILINE)


def event_names():
    names = set()
    for text in sources("script", "host"):
        names.update(re.findall(r'"([AG]_\w+)"', text))
    return sorted(names)


def documented(reference, name):
    # The name as code: `Name` or `Name(...)`.
    return re.search(r"`%s[`(]" % re.escape(name), reference) is not None


class ScriptingReference(unittest.TestCase):
    def test_every_published_function_is_documented(self):
        names = published_names()
        self.assertEqual(len(names), 110)
        reference = read("docs/SCRIPTING.md")
        self.assertEqual([n for n in names if not documented(reference, n)], [])

    def test_every_event_is_documented(self):
        names = event_names()
        self.assertGreaterEqual(len(names), 14)
        reference = read("docs/SCRIPTING.md")
        self.assertEqual([n for n in names if not documented(reference, n)], [])


if __name__ == "__main__":
    unittest.main()
