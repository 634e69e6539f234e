#!/usr/bin/env python3
"""Checks that every #include "..." of our code goes down the layer table.

    python3 scripts/check_layers.py [--root DIR] [--table FILE]

The table (scripts/layers.txt by default) names one layer a line, lowest first, each line one or
more folders. A file belongs to the longest folder of the table that holds it and may include
files of its own folder and of every folder on an earlier line. tests/, bench/ and fuzz/ stand
above every layer: they may include anything of ours, and nothing else may include them.

Prints one line per fault and a last line with the count, and exits 1, for: an include that goes
up or sideways, a source file in a folder the table does not name, an include that names one of
our top-level folders but resolves to no file. Exits 0 with a one-line summary when clean, and 2
when the table cannot be read or is malformed.

Includes are resolved as the compiler resolves quoted includes here: next to the including file
first, then from the repository top, which is our only include root. Angle-bracket includes are
system headers and are not looked at.
"""

import argparse
import os
import posixpath
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".h", ".cpp", ".def", ".inc")

# Top-level consumers: they build on every layer, so no layer may lean on them.
CONSUMERS = ("tests", "bench", "fuzz")

# Seconds a git query may take; a stuck one (a lock, a network file system) falls back to the walk.
GIT_TIMEOUT = 60

# Folders of build trees hold fetched third-party sources and generated files, none of them ours.
BUILD_FOLDER = "build"

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"\n]+)"')
FOLDER = re.compile(r"^[A-Za-z0-9_.+-]+(/[A-Za-z0-9_.+-]+)*$")
RAW_PREFIX = re.compile(r"(?:^|[^A-Za-z0-9_])(?:u8|u|U|L)?R$")
# A raw string's delimiter is at most 16 characters; anything longer is not a raw string.
RAW_DELIMITER_MAX = 16


class TableError(Exception):
    pass


class Table:
    """The layers: folder -> rank (0 for the lowest line)."""

    def __init__(self, ranks, path):
        self.ranks = ranks
        self.path = path
        self.count = len(set(ranks.values()))

    def layer_of(self, path):
        """The folder the file at `path` (relative to the top) belongs to, or None."""
        parts = path.split("/")[:-1]
        if parts and parts[0] in CONSUMERS:
            return parts[0]
        for n in range(len(parts), 0, -1):
            folder = "/".join(parts[:n])
            if folder in self.ranks:
                return folder
        return None

    def allows(self, includer, target):
        if includer in CONSUMERS:
            return True
        if target in CONSUMERS:
            return False
        if includer == target:
            return True
        return self.ranks[target] < self.ranks[includer]

    def top_folders(self):
        return {folder.split("/")[0] for folder in self.ranks} | set(CONSUMERS)


def read_table(path):
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except (OSError, UnicodeDecodeError) as error:
        raise TableError(f"{path}: cannot read the table ({error})")
    ranks = {}
    rank = 0
    for number, line in enumerate(lines, 1):
        folders = line.split("#", 1)[0].split()
        if not folders:
            continue
        for folder in folders:
            folder = folder.rstrip("/")
            parts = folder.split("/")
            if not FOLDER.match(folder) or "." in parts or ".." in parts:
                raise TableError(f"{path}:{number}: '{folder}' is not a folder path from the top")
            if parts[0] in CONSUMERS:
                raise TableError(f"{path}:{number}: {folder} is under {parts[0]}/, which stands "
                                 "above every layer")
            if folder in ranks:
                raise TableError(f"{path}:{number}: {folder} is named twice")
            ranks[folder] = rank
        rank += 1
    if not ranks:
        raise TableError(f"{path}: the table names no layer")
    return Table(ranks, path)


def is_source(path):
    return path.endswith(SOURCE_SUFFIXES)


def git_files(root):
    """Tracked and untracked-but-not-ignored files, or None when `root` is no checkout's top."""
    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True, check=False, timeout=GIT_TIMEOUT)
        if top.returncode != 0 or os.path.realpath(top.stdout.strip()) != os.path.realpath(root):
            return None
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"], capture_output=True, check=False,
                                timeout=GIT_TIMEOUT)
    except (OSError, subprocess.TimeoutExpired):
        return None
    if listed.returncode != 0:
        return None
    names = {name.decode("utf-8", "surrogateescape") for name in listed.stdout.split(b"\0") if name}
    # The index still lists files deleted from the working tree until the deletion is staged.
    return sorted(n for n in names if os.path.isfile(os.path.join(root, n)))


def walked_files(root):
    found = []
    for directory, subdirs, files in os.walk(root):
        relative = os.path.relpath(directory, root)
        relative = "" if relative == "." else relative.replace(os.sep, "/")
        subdirs[:] = sorted(
            d for d in subdirs
            if not d.startswith(".")
            and not (relative == "" and d == BUILD_FOLDER)
            and not os.path.exists(os.path.join(directory, d, "CMakeCache.txt")))
        for name in files:
            found.append(posixpath.join(relative, name) if relative else name)
    return sorted(found)


def blank(text):
    """`text` with every character but the line ends turned into a space."""
    return re.sub(r"[^\n]", " ", text)


def without_comments(text):
    """`text` with comments and raw-string bodies blanked, line ends kept, so that a directive
    is found only where the preprocessor would see one."""
    out = []
    i = 0
    n = len(text)
    start = 0  # first character not yet copied to `out`
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
        elif c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
        elif c == '"' and RAW_PREFIX.search(text, max(0, i - 4), i):
            open_paren = text.find("(", i + 1, i + 2 + RAW_DELIMITER_MAX)
            delimiter = text[i + 1:open_paren] if open_paren >= 0 else None
            if delimiter is None or re.search(r'[\s\\()"]', delimiter):
                i = end_of_literal(text, i)
                continue
            close = text.find(")" + delimiter + '"', open_paren + 1)
            close = n if close < 0 else close
            out.append(text[start:open_paren + 1])
            out.append(blank(text[open_paren + 1:close]))
            start = i = close
            continue
        elif c in "\"'":
            if c == "'" and is_digit_separator(text, i):
                i += 1
                continue
            i = end_of_literal(text, i)
            continue
        else:
            i += 1
            continue
        out.append(text[start:i])
        out.append(blank(text[i:end]))
        start = i = end
    out.append(text[start:])
    return "".join(out)


def is_digit_separator(text, i):
    """Whether the quote at `i` separates digits of a number (1'000'000) instead of opening a
    character literal (L'x')."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_.'"):
        j -= 1
    return j < i and text[j].isdigit()


def end_of_literal(text, i):
    """The index after the string or character literal opening at `i`; a literal ends at its
    line's end at the latest, so an unterminated one cannot swallow the rest of the file."""
    quote = text[i]
    j = i + 1
    n = len(text)
    while j < n:
        c = text[j]
        if c == "\\":
            j += 2
            continue
        if c == quote:
            return j + 1
        if c == "\n":
            return j
        j += 1
    return n


def includes(text):
    """(line number, included name) of every quoted include."""
    for number, line in enumerate(without_comments(text).split("\n"), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1).strip()


def resolve(root, includer, name):
    """The included file's path from the top, or None when it is no file in the tree."""
    for base in (posixpath.dirname(includer), ""):
        candidate = posixpath.normpath(posixpath.join(base, name))
        if posixpath.isabs(candidate) or candidate == ".." or candidate.startswith("../"):
            continue
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def names_ours(name, top_folders):
    path = posixpath.normpath(name)
    return not posixpath.isabs(path) and path.split("/")[0] in top_folders


def check(root, table, files):
    """The faults, each (file, line, message), and the number of includes of ours looked at."""
    faults = []
    checked = 0
    sources = [f for f in files if is_source(f)]
    top_folders = table.top_folders() | {f.split("/")[0] for f in sources if "/" in f}
    table_shown = os.path.relpath(table.path, root)
    if table_shown.startswith(".."):
        table_shown = table.path
    for path in sources:
        layer = table.layer_of(path)
        if layer is None:
            folder = posixpath.dirname(path) or "."
            faults.append((path, 0, f"{folder} is in no layer of {table_shown}: give the "
                                    "folder its row"))
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError as error:
            faults.append((path, 0, f"cannot be read ({error.strerror})"))
            continue
        for number, name in includes(text):
            target = resolve(root, path, name)
            if target is None:
                if names_ours(name, top_folders):
                    faults.append((path, number, f'"{name}" resolves to no file'))
                continue
            checked += 1
            if layer is None:
                continue
            target_layer = table.layer_of(target)
            if target_layer is None:
                if layer not in CONSUMERS:
                    faults.append((path, number, f"{layer} may not include {target} (in no layer)"))
                continue
            if not table.allows(layer, target_layer):
                faults.append((path, number, f"{layer} may not include {target} ({target_layer})"))
    return faults, checked, len(sources)


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Checks that our includes go down the layers.")
    parser.add_argument("--root", default=os.path.dirname(here),
                        help="the repository top (default: the repository holding this script)")
    parser.add_argument("--table", help="the layer table (default: ROOT/scripts/layers.txt)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    if not os.path.isdir(root):
        print(f"check_layers: {root} is no folder", file=sys.stderr)
        return 2
    table_path = os.path.abspath(args.table or os.path.join(root, "scripts", "layers.txt"))
    try:
        table = read_table(table_path)
    except TableError as error:
        print(f"check_layers: {error}", file=sys.stderr)
        return 2

    files = git_files(root)
    if files is None:
        files = walked_files(root)
    faults, checked, sources = check(root, table, files)
    for path, number, message in sorted(faults):
        print(f"{path}:{number}: {message}" if number else f"{path}: {message}")
    if faults:
        print(f"check_layers: {len(faults)} violation{'s' if len(faults) != 1 else ''} "
              f"in {sources} files")
        return 1
    print(f"check_layers: {sources} files, {checked} includes of ours, {table.count} layers: "
          "no violations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
