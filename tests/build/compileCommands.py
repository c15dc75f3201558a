"""The build's compile_commands.json as the source checks read it: each compile's arguments
without the launcher, the output and the file, ready to compile a probe with the same flags."""
import json
import os
import shlex
import subprocess
import tempfile


def load(build):
    with open(os.path.join(build, "compile_commands.json")) as f:
        return json.load(f)


def arguments(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a != "-c" and not a.endswith(entry["file"]) and a != entry["file"]:
            out.append(a)
    return out


def compiles(args, directory, text):
    """Whether text compiles (syntax only) with args, and what the compiler said."""
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write(text)
    try:
        run = subprocess.run(args + ["-fsyntax-only", f.name], cwd=directory,
                             capture_output=True, text=True)
        return run.returncode == 0, run.stderr
    finally:
        os.unlink(f.name)
