#!/usr/bin/env python3
"""Exec to first frame, the game against the careful floor, started one after the other in the
same X display with the present probe ending each at its first present; and, with --callgrind,
the instructions from exec to the game's second present, per thread. Run inside a display:
  xvfb-run -a -s "-screen 0 1920x1080x24" python3 bench/startCost.py build/bench/zuvelo \\
      build/bench/bench/floorProgram build/bench/bench/libpresentProbe.so . [--runs N] [--callgrind]
      [--baseline OTHER_ZUVELO:ITS_SOURCE]    (another build timed in turn with the two)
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
    parser.add_argument("--baseline", help="another game and the folder of its pic/ and sound/")
    a = parser.parse_args()
    zuvelo, floor, probe, source = map(os.path.abspath, (a.zuvelo, a.floor, a.probe, a.source))
    work = folder_of(source)
    if a.callgrind:
        callgrind(zuvelo, probe, work)
        return
    runs = {"careful floor": ([floor, "-1", "careful", "software"], work), "game": ([zuvelo], work)}
    if a.baseline:
        other, other_source = a.baseline.split(":")
        runs["baseline game"] = ([os.path.abspath(other)], folder_of(os.path.abspath(other_source)))
    print(f"load average before: {' '.join(open('/proc/loadavg').read().split()[:3])}")
    times = {name: [] for name in runs}
    for _ in range(a.runs):
        for name, (args, cwd) in runs.items():
            times[name].append(first_present_ms(args, probe, os.path.join(cwd, "run.probe"), cwd))
    print(f"load average after: {' '.join(open('/proc/loadavg').read().split()[:3])}")
    for name, got in times.items():
        got.sort()
        print(f"{name:14} median {statistics.median(got):7.1f} ms, min {got[0]:7.1f}, "
              f"max {got[-1]:7.1f} ({len(got)} runs)")
    floor_ms = statistics.median(times["careful floor"])
    print(f"game - floor, medians: {statistics.median(times['game']) - floor_ms:.1f} ms")


def folder_of(source):
    """A scratch folder with the game's pic/ and sound/ (and room for its table)."""
    work = tempfile.mkdtemp(prefix="startCost-")
    for folder in ("pic", "sound"):
        os.symlink(os.path.join(source, folder), os.path.join(work, folder))
    return work


if __name__ == "__main__":
    main()
