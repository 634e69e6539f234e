#!/usr/bin/env python3
"""The line coverage of one fuzz target's reader, as fuzz/reach.txt lists it (scripts/fuzz.sh
--coverage runs this for each target).

    fuzz_reach.py BINARY PROFDATA TARGET ENTRY...

An ENTRY is a source file (from the top of the tree), or FILE:REGEX: only the functions of FILE
whose (mangled) names the extended regular expression REGEX finds, for a file that holds more
than the reader (the seven character-code conversions share one file, each target reads with one).
Prints one line: the target, the share of lines covered, covered / lines, the entries.
"""
import json
import re
import subprocess
import sys


def whole_files(binary, profdata, files):
    """(covered, count, files found) of whole files, from llvm-cov's summary."""
    if not files:
        return 0, 0, 0
    out = subprocess.run(["llvm-cov", "export", "-summary-only", "-instr-profile=" + profdata,
                          binary] + files, check=True, capture_output=True, text=True).stdout
    found = json.loads(out)["data"][0]["files"]
    return (sum(f["summary"]["lines"]["covered"] for f in found),
            sum(f["summary"]["lines"]["count"] for f in found), len(found))


def some_functions(binary, profdata, path, pattern):
    """(covered, count, functions matched) of the functions of one file whose names match."""
    out = subprocess.run(["llvm-cov", "report", "-show-functions", "-instr-profile=" + profdata,
                          binary, path], check=True, capture_output=True, text=True).stdout
    regex = re.compile(pattern)
    covered = count = matched = 0
    # Rows: name, regions, missed, cover, lines, missed, cover, ...; the name has no blanks.
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 7 or fields[0] in ("Name", "TOTAL") or not fields[4].isdigit():
            continue
        if not regex.search(fields[0]):
            continue
        lines, missed = int(fields[4]), int(fields[5])
        covered += lines - missed
        count += lines
        matched += 1
    return covered, count, matched


def main():
    binary, profdata, target = sys.argv[1:4]
    entries = sys.argv[4:]
    plain = [e for e in entries if ":" not in e]
    covered, count, found = whole_files(binary, profdata, plain)
    missing = len(plain) - found
    for entry in entries:
        if ":" not in entry:
            continue
        path, pattern = entry.split(":", 1)
        c, n, matched = some_functions(binary, profdata, path, pattern)
        covered += c
        count += n
        if matched == 0:
            missing += 1
    share = "%6.1f%%" % (100.0 * covered / count) if count else "      -"
    note = "  (%d of %d entries have no code in the program)" % (missing, len(entries)) if missing else ""
    print("%-20s %7s %6d / %-6d %s%s" % (target, share, covered, count, " ".join(entries), note))


if __name__ == "__main__":
    main()
