#!/usr/bin/env python3
"""Exec to first frame, the game against the careful floor, started one after the other in the
same X display with the present probe ending each at its first present; and, with --callgrind,
the instructions from exec to the game's second present, per thread. Run inside a display:
  xvfb-run -a -s "-screen 0 1920x1080x24" python3 bench/startCost.py build/bench/zuvelo \\
      build/bench/bench/floorProgram build/bench/bench/libpresentProbe.so . [--runs N] [--callgrind]
"""
import argparse
import glob
import os
import statistics
import subprocess
import tempfile
import time


def first_present_ms(args, probe, out, cwd, wrapper=(), stop_after=1):
    """Milliseconds from just before exec to the first present (the probe's clock is Python's
    time.monotonic)."""
    env = dict(os.environ, LD_PRELOAD=probe, PRESENT_PROBE_OUT=out,
               PRESENT_PROBE_STOP_AFTER=str(stop_after))
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    exec_ms = time.monotonic() * 1000
    subprocess.run([*wrapper, *args], env=env, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as lines:
        presents = [float(line.split()[1]) for line in lines if line.startswith("P ")]
    return presents[0] - exec_ms


def callgrind(zuvelo, probe, work):
    """Instructions from exec to the second present, each thread's and in all."""
    base = os.path.join(work, "callgrind.out")
    first_present_ms([zuvelo], probe, os.path.join(work, "cg.probe"), work,
                     ("valgrind", "--tool=callgrind", "--separate-threads=yes",
                      f"--callgrind-out-file={base}"), stop_after=2)
    counts = []
    for path in sorted(glob.glob(base + "*")):
        with open(path) as data:
            for line in data:
                if line.startswith("summary:") or line.startswith("totals:"):
                    counts.append((os.path.basename(path), int(line.split()[1])))
                    break
    for name, count in counts:
        print(f"{name}: {count / 1e6:.1f} M instructions")
    print(f"all threads: {sum(c for _, c in counts) / 1e6:.1f} M (files kept in {work})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zuvelo")
    parser.add_argument("floor")
    parser.add_argument("probe")
    parser.add_argument("source", help="the folder holding pic/ and sound/")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--callgrind", action="store_true")
    a = parser.parse_args()
    zuvelo, floor, probe, source = map(os.path.abspath, (a.zuvelo, a.floor, a.probe, a.source))
    work = tempfile.mkdtemp(prefix="startCost-")
    for folder in ("pic", "sound"):
        os.symlink(os.path.join(source, folder), os.path.join(work, folder))
    if a.callgrind:
        callgrind(zuvelo, probe, work)
        return
    print(f"load average before: {' '.join(open('/proc/loadavg').read().split()[:3])}")
    game, bare = [], []
    for _ in range(a.runs):
        bare.append(first_present_ms([floor, "-1", "careful", "software"], probe,
                                     os.path.join(work, "floor.probe"), work))
        game.append(first_present_ms([zuvelo], probe, os.path.join(work, "game.probe"), work))
    print(f"load average after: {' '.join(open('/proc/loadavg').read().split()[:3])}")
    for name, times in (("careful floor", bare), ("game", game)):
        times.sort()
        print(f"{name:14} median {statistics.median(times):7.1f} ms, min {times[0]:7.1f}, "
              f"max {times[-1]:7.1f} ({len(times)} runs)")
    print(f"game - floor, medians: {statistics.median(game) - statistics.median(bare):.1f} ms")


if __name__ == "__main__":
    main()
