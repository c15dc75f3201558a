#!/usr/bin/env python3
"""Each part of the program includes only the folders it may reach, and the compiler holds it so:
the kits (platform/) see platform/ alone, the board board/, platform/ and rules/, the shared rules
rules/ alone, and the game everything but board/. Every file of a part is read for includes of
another folder (or through ".."), every compile of a part must not have the source folder on its
include path, and with the flags of each such compile a header of every folder outside the part
does not compile while one of its own does.
Reads the build's compile_commands.json. Usage: includeRule.py BUILD_DIR SOURCE_DIR"""
import os
import re
import sys

import compileCommands
from compileCommands import arguments

GAME = ("app", "aim", "objects", "scenes")
# Each part's folders, the folders it may include from, and a header of its own for the probe.
PARTS = {
    "kit": (("platform",), ("platform",), "platform/platform.h"),
    "board": (("board",), ("board", "platform", "rules"), "board/store.h"),
    "rules": (("rules",), ("rules",), "rules/playerName.h"),
    "game": (GAME, GAME + ("platform", "rules"), "app/entry.h"),
}
# The folders of code that a part could reach into.
TOPS = set(GAME) | {"platform", "board", "rules", "tests", "bench"}
CODE = (".cpp", ".h", ".hpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
INCLUDE_DIR = re.compile(r"^-(I|isystem|iquote)(.*)$")


def partOf(path):
    for part, (folders, _, _) in PARTS.items():
        if path.split("/")[0] in folders:
            return part
    return None


def includeProblems(source, tops):
    found = []
    for part, (folders, reach, _) in PARTS.items():
        for folder in folders:
            for root, _, files in os.walk(os.path.join(source, folder)):
                for name in files:
                    if name.endswith(CODE):
                        found += fileProblems(os.path.join(root, name), source, tops, reach)
    return found


def fileProblems(path, source, tops, reach):
    found = []
    where = os.path.relpath(path, source)
    with open(path, errors="replace") as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            included = m.group(1)
            first = included.split("/")[0]
            if ".." in included.split("/") or (first in tops and first not in reach):
                found.append(f"{where}:{n}: includes {included}, outside its part")
    return found


def includeDirs(args):
    dirs, take = [], False
    for a in args:
        if take:
            dirs.append(a)
            take = False
        elif a in ("-I", "-isystem", "-iquote"):
            take = True
        elif INCLUDE_DIR.match(a) and INCLUDE_DIR.match(a).group(2):
            dirs.append(INCLUDE_DIR.match(a).group(2))
    return dirs


def aHeaderOf(source, folder):
    for root, _, files in sorted(os.walk(os.path.join(source, folder))):
        for name in sorted(files):
            if name.endswith(".h"):
                return os.path.relpath(os.path.join(root, name), source)
    return None


def compileProblems(entries, source, tops):
    found, probed = [], {}
    for e in entries:
        where = os.path.relpath(os.path.realpath(e["file"]), source)
        part = partOf(where)
        if part is None:
            continue
        args = arguments(e)
        dirs = tuple(os.path.realpath(os.path.join(e["directory"], d)) for d in includeDirs(args))
        if source in dirs:
            found.append(f"{where}: built with the source folder on its include path")
        probed.setdefault((part, dirs), (args, e["directory"], where))
    for (part, _), (args, directory, where) in probed.items():
        found += probeProblems(part, args, directory, where, source, tops)
    return found, len(probed)


def probeProblems(part, args, directory, where, source, tops):
    _, reach, own = PARTS[part]
    found = []
    ok, err = compileCommands.compiles(args, directory, f'#include "{own}"\n')
    if not ok:
        found.append(f"{own} does not compile with the flags of {where}:\n{err}")
    for folder in sorted(tops - set(reach)):
        header = aHeaderOf(source, folder)
        if header is None:
            continue
        ok, err = compileCommands.compiles(args, directory, f'#include "{header}"\n')
        if ok or header not in err:
            found.append(f"{header} compiles with the flags of {where}, outside its part")
    return found


def main():
    build, source = sys.argv[1], os.path.realpath(sys.argv[2])
    tops = TOPS
    found = includeProblems(source, tops)
    compiled, sets = compileProblems(compileCommands.load(build), source, tops)
    found += compiled
    if sets == 0:
        found.append("no compile of the program's parts found")
    for p in found:
        print("includeRule: FAIL:", p, file=sys.stderr)
    print(f"includeRule: {sets} include paths of {len(PARTS)} parts probed")
    return 1 if found else 0


sys.exit(main())
