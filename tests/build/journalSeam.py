#!/usr/bin/env python3
"""The game's own code reaches the kit's answers only through the journal, and the compiler holds
it so: every compile of app/, aim/, objects/ and scenes/ defines ZUVELO_GAME_CODE; with the very
flags of such a compile, a call of any answer around the journal does not compile while the same
call through journal:: does; and no file of the game includes a kit backend or SDL.
Reads the build's compile_commands.json. Usage: journalSeam.py BUILD_DIR SOURCE_DIR"""
import os
import re
import sys

import compileCommands
from compileCommands import arguments

GAME_FOLDERS = ("app/", "aim/", "objects/", "scenes/")
MARK = "-DZUVELO_GAME_CODE"
# Each answer the journal stands in for, as a scene would ask it.
ANSWERS = {
    "QueryMousePos": "int x, y; return {ns}QueryMousePos(&x, &y);",
    "QueryMouseButtons": "return {ns}QueryMouseButtons();",
    "KeyIsDown": "return {ns}KeyIsDown(KeyEscape);",
    "PumpWindowMessages": "return {ns}PumpWindowMessages();",
    "SoundIsPlaying": "return {ns}SoundIsPlaying(0);",
    "MusicIsPlaying": "return {ns}MusicIsPlaying();",
    "QueryImageSize": "int w, h; return {ns}QueryImageSize(0, &w, &h);",
}
PROBE = """#include "platform/platform.h"
#include "platform/journal/journal.h"
int probe() {{ {body} }}
"""
# zuvelo-replay's entry point picks the headless kit for the whole program, as the other
# programs' links pick theirs; the page's program tells the page when its game has ended.
KIT_CHOOSERS = ("app/replayMain.cpp", "app/webMain.cpp")
BACKEND_INCLUDE = re.compile(r'#\s*include\s*[<"](SDL|platform/(sdl|headless|web)/)')


def compiles(args, directory, body):
    return compileCommands.compiles(args, directory, PROBE.format(body=body))


def main():
    build, source = sys.argv[1], os.path.realpath(sys.argv[2])
    entries = compileCommands.load(build)
    game = [e for e in entries
            if os.path.relpath(e["file"], source).startswith(GAME_FOLDERS)]
    found = [f"{os.path.relpath(e['file'], source)}: built without {MARK}"
             for e in game if MARK not in arguments(e)]
    if not game:
        found.append("no compile of the game's code found")
    else:
        args, directory = arguments(game[0]), game[0]["directory"]
        for name, call in ANSWERS.items():
            ok, err = compiles(args, directory, call.format(ns="journal::"))
            if not ok:
                found.append(f"journal::{name} does not compile as game code:\n{err}")
            ok, err = compiles(args, directory, call.format(ns="::"))
            if ok or name not in err:
                found.append(f"::{name} compiles as game code, around the journal")
    for folder in GAME_FOLDERS:
        for root, _, files in os.walk(os.path.join(source, folder)):
            for name in files:
                path = os.path.join(root, name)
                if os.path.relpath(path, source) in KIT_CHOOSERS:
                    continue
                with open(path, errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        if BACKEND_INCLUDE.search(line):
                            found.append(f"{os.path.relpath(path, source)}:{n}: includes a "
                                         f"kit backend: {line.strip()}")
    for p in found:
        print("journalSeam: FAIL:", p, file=sys.stderr)
    print(f"journalSeam: {len(game)} compiles of the game's code, {len(ANSWERS)} answers checked")
    return 1 if found else 0


sys.exit(main())
