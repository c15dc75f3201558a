#!/usr/bin/env python3
"""Every compile of the game's own code keeps floating point exact: -ffp-contract=off, and no
fast-math flag (-ffast-math, -Ofast, -funsafe-math-optimizations, a later -ffp-contract=fast).
Reads the build's compile_commands.json. Usage: floatFlags.py BUILD_DIR SOURCE_DIR"""
import json
import os
import shlex
import sys

GAME_FOLDERS = ("app/", "aim/", "objects/", "scenes/", "platform/journal/")
LOOSE = ("-ffast-math", "-Ofast", "-funsafe-math-optimizations", "-fassociative-math",
         "-freciprocal-math")


def problems(entry, source):
    path = os.path.relpath(entry["file"], source)
    if not path.startswith(GAME_FOLDERS):
        return []
    args = entry.get("arguments") or shlex.split(entry["command"])
    contract = [a for a in args if a.startswith("-ffp-contract=")]
    found = []
    if not contract or contract[-1] != "-ffp-contract=off":
        found.append(f"{path}: not built with -ffp-contract=off")
    found += [f"{path}: built with {a}" for a in args if a in LOOSE]
    return found


def main():
    build, source = sys.argv[1], os.path.realpath(sys.argv[2])
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    found = [p for e in entries for p in problems(e, source)]
    checked = sum(1 for e in entries
                  if os.path.relpath(e["file"], source).startswith(GAME_FOLDERS))
    for p in found:
        print("floatFlags: FAIL:", p, file=sys.stderr)
    if checked == 0:
        print("floatFlags: FAIL: no compile of the game's code found", file=sys.stderr)
        return 1
    print(f"floatFlags: {checked} compiles of the game's code checked")
    return 1 if found else 0


sys.exit(main())
