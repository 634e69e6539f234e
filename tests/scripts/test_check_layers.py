"""scripts/check_layers.py over small trees built here, and over the repository itself."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(REPOSITORY, "scripts", "check_layers.py")

# Three lines with a sideways pair and a nested folder that is a layer of its own above its parent.
TABLE = """\
# lowest first
low/a                  # the bottom
mid/b mid/c            # side by side
mid/b/deep
high
"""

# A clean tree every case starts from: each include goes down or stays in its folder.
BASE = {
    "scripts/layers.txt": TABLE,
    "low/a/A.h": "#pragma once\n#include <vector>\n",
    "low/a/A.cpp": '#include "low/a/A.h"\n#include "A.h"\n',
    "mid/b/B.h": '#pragma once\n#include "low/a/A.h"\n',
    "mid/b/deep/D.h": '#pragma once\n#include "mid/b/B.h"\n#include "../B.h"\n',
    "mid/c/C.h": '#pragma once\n#include "low/a/A.h"\n',
    "high/H.h": '#pragma once\n#include "mid/b/deep/D.h"\n#include "mid/c/C.h"\n',
    "tests/high/Fixture.h": '#pragma once\n#include "high/H.h"\n',
    "tests/high/HTest.cpp": '#include "Fixture.h"\n#include "gtest/gtest.h"\n',
}

SUMMARY_PREFIX = "check_layers: "


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run_check(*args):
    result = subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True,
                            timeout=120, check=False)
    return result.returncode, result.stdout.splitlines(), result.stderr


class FakeTreeTest(unittest.TestCase):
    # (name, files added to BASE, expected exit code, expected fault lines in order)
    CASES = [
        ("clean tree", {}, 0, []),
        ("include up", {
            "low/a/Up.cpp": '#include "low/a/A.h"\n#include "high/H.h"\n',
        }, 1, ["low/a/Up.cpp:2: low/a may not include high/H.h (high)"]),
        ("include sideways", {
            "mid/c/Side.cpp": '#include "mid/c/C.h"\n#include "mid/b/B.h"\n',
        }, 1, ["mid/c/Side.cpp:2: mid/c may not include mid/b/B.h (mid/b)"]),
        ("sideways through a relative path", {
            "mid/c/Rel.cpp": '#include "../b/B.h"\n',
        }, 1, ["mid/c/Rel.cpp:1: mid/c may not include mid/b/B.h (mid/b)"]),
        ("parent includes its nested folder, which is a later line", {
            "mid/b/B.cpp": '#include "mid/b/B.h"\n#include "mid/b/deep/D.h"\n',
        }, 1, ["mid/b/B.cpp:2: mid/b may not include mid/b/deep/D.h (mid/b/deep)"]),
        ("file in a folder the table does not name", {
            "odd/O.h": '#include "low/a/A.h"\n',
            "mid/O.h": "#pragma once\n",
        }, 1, ["mid/O.h: mid is in no layer of scripts/layers.txt: give the folder its row",
               "odd/O.h: odd is in no layer of scripts/layers.txt: give the folder its row"]),
        ("layer includes a file in no layer", {
            "odd/O.h": "#pragma once\n",
            "high/UsesOdd.cpp": '#include "odd/O.h"\n',
        }, 1, ["high/UsesOdd.cpp:1: high may not include odd/O.h (in no layer)",
               "odd/O.h: odd is in no layer of scripts/layers.txt: give the folder its row"]),
        ("include of a missing file of ours", {
            "high/Gone.cpp": '#include "low/a/Gone.h"\n#include "tests/high/Gone.h"\n'
                             '#include "NotOurs.h"\n#include "zlib/zlib.h"\n',
        }, 1, ['high/Gone.cpp:1: "low/a/Gone.h" resolves to no file',
               'high/Gone.cpp:2: "tests/high/Gone.h" resolves to no file']),
        ("layer includes a test header", {
            "high/UsesTest.cpp": '#include "tests/high/Fixture.h"\n',
        }, 1, ["high/UsesTest.cpp:1: high may not include tests/high/Fixture.h (tests)"]),
        ("consumers include anything of ours", {
            "bench/B.cpp": '#include "low/a/A.h"\n#include "tests/high/Fixture.h"\n',
            "fuzz/F.cpp": '#include "high/H.h"\n#include "bench/B.cpp"\n',
        }, 0, []),
        ("includes the preprocessor never sees", {
            "low/a/Quiet.cpp": (
                '// #include "high/H.h"\n'
                '/* a block comment\n#include "high/H.h"\n*/\n'
                'const char* source = R"cc(\n#include "high/H.h"\n)cc";\n'
                'const char quote = \'"\';\n'
                "int thousand = 1'000; /* a separator, no character literal\n"
                '#include "high/H.h"\n*/\n'
                '#include <high/H.h>\n'
                '#define HEADER "high/H.h"\n'),
        }, 0, []),
        ("code after a comment and a raw string is still read", {
            "low/a/Loud.cpp": (
                '/* one */ const char* s = R"(x)";\n'
                '#include "high/H.h"\n'
                'char c = \'/\'; // "\n'
                '  #  include   "mid/c/C.h"\n'),
        }, 1, ["low/a/Loud.cpp:2: low/a may not include high/H.h (high)",
               "low/a/Loud.cpp:4: low/a may not include mid/c/C.h (mid/c)"]),
        ("every suffix of ours, others left alone", {
            "low/a/T.def": '#include "high/H.h"\n',
            "low/a/T.inc": '#include "high/H.h"\n',
            "low/a/T.txt": '#include "high/H.h"\n',
            "low/a/T.py": '#include "high/H.h"\n',
        }, 1, ["low/a/T.def:1: low/a may not include high/H.h (high)",
               "low/a/T.inc:1: low/a may not include high/H.h (high)"]),
        ("build trees and hidden folders are no code of ours", {
            "build/debug/gen/G.h": '#include "high/Gone.h"\n',
            "elsewhere/CMakeCache.txt": "",
            "elsewhere/_deps/X.h": '#include "high/Gone.h"\n',
            ".cache/C.h": '#include "high/Gone.h"\n',
        }, 0, []),
    ]

    def test_cases(self):
        for name, files, code, faults in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**BASE, **files})
                got_code, lines, stderr = run_check("--root", root)
                self.assertEqual(got_code, code, f"{name}: {lines} {stderr}")
                self.assertEqual(lines[:-1], faults, name)
                self.assertTrue(lines and lines[-1].startswith(SUMMARY_PREFIX), lines)
                if faults:
                    count = len(faults)
                    self.assertIn(f"{count} violation{'s' if count != 1 else ''}", lines[-1])
                else:
                    self.assertIn("no violations", lines[-1])

    def test_table_elsewhere(self):
        with tempfile.TemporaryDirectory() as root, tempfile.TemporaryDirectory() as other:
            write_tree(root, {**BASE, "scripts/layers.txt": "low/a\n",
                              "mid/b/B.cpp": "#include \"mid/b/B.h\"\n"})
            table = os.path.join(other, "layers.txt")
            write_tree(other, {"layers.txt": TABLE})
            code, lines, _ = run_check("--root", root, "--table", table)
            self.assertEqual((code, lines[-1].endswith("no violations")), (0, True), lines)
            # The table inside the tree names low/a alone: every other folder is unknown there.
            code, lines, _ = run_check("--root", root)
            self.assertEqual(code, 1, lines)

    # (name, table text, text the error must hold)
    BAD_TABLES = [
        ("no layer", "# nothing but comments\n\n", "names no layer"),
        ("folder named twice", "low/a\nmid/b low/a\n", "scripts/layers.txt:2: low/a is named twice"),
        ("folder under a consumer", "low/a\ntests/low\n", "tests/low is under tests/"),
        ("path leaving the top", "low/a\n../low\n", "'../low' is not a folder path"),
        ("absolute path", "/low/a\n", "'/low/a' is not a folder path"),
    ]

    def test_bad_tables(self):
        for name, table, error in self.BAD_TABLES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**BASE, "scripts/layers.txt": table})
                code, lines, stderr = run_check("--root", root)
                self.assertEqual(code, 2, f"{name}: {lines}")
                self.assertIn(error, stderr, name)

    def test_missing_table(self):
        with tempfile.TemporaryDirectory() as root:
            code, _, stderr = run_check("--root", root, "--table", os.path.join(root, "none.txt"))
            self.assertEqual(code, 2)
            self.assertIn("cannot read the table", stderr)

    @unittest.skipUnless(shutil.which("git"), "git is not installed")
    def test_checkout_lists_files_through_git(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {
                **BASE,
                ".gitignore": "/ignored/\n",
                "ignored/I.h": '#include "high/Gone.h"\n',
                "low/a/Deleted.cpp": '#include "high/H.h"\n',
            })
            env = {**os.environ, "GIT_CONFIG_NOSYSTEM": "1", "HOME": root}
            for command in (["init", "-q"], ["add", "-A"]):
                subprocess.run(["git", "-C", root, *command], check=True, env=env,
                               capture_output=True, timeout=60)
            os.remove(os.path.join(root, "low/a/Deleted.cpp"))
            # Not yet added: a new file is checked before it is staged.
            write_tree(root, {"mid/c/New.cpp": '#include "high/H.h"\n'})
            code, lines, stderr = run_check("--root", root)
            self.assertEqual(code, 1, f"{lines} {stderr}")
            self.assertEqual(lines[:-1], ["mid/c/New.cpp:1: mid/c may not include high/H.h (high)"])


class RepositoryTest(unittest.TestCase):
    def test_repository_goes_down_the_layers(self):
        code, lines, stderr = run_check()
        self.assertEqual(code, 0, "\n".join(lines) + stderr)


if __name__ == "__main__":
    unittest.main()
