#!/usr/bin/env python3
"""How fast zuvelo-replay checks whole rounds: the CPU (user + system, process start included) of
each run over every recording given, beside the floor of 10 ms a round, and a process that does
nothing (/bin/true) for what any start costs on this machine. With valgrind, the instructions of
one run of each recording too, which a busy machine does not change. Prints Markdown.

Usage: replayRate.py ZUVELO_REPLAY RECORDING... (run from the folder holding pic/ and sound/)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

RUNS = 20
FLOOR_MS = 10.0


def cpu_ms(command):
    """Median CPU of RUNS runs, in ms, and the last run's output."""
    times = []
    for _ in range(RUNS):
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        _, _, usage = os.wait4(process.pid, 0)
        out = process.stdout.read().decode()
        process.stdout.close()
        process.stderr.close()
        times.append((usage.ru_utime + usage.ru_stime) * 1000)
    return statistics.median(times), out


def instructions(command):
    if not shutil.which("valgrind"):
        return None
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={work}/cg",
                              *command], capture_output=True, text=True)
    for line in run.stderr.splitlines():
        if "refs:" in line:
            return int(line.split("refs:")[1].replace(",", ""))
    return None


def main():
    replay, recordings = sys.argv[1], sys.argv[2:]
    if not recordings:
        sys.exit("replayRate.py: no recording to replay")
    start_ms, _ = cpu_ms(["/bin/true"])
    print("| recording | score | CPU ms (median of %d) | rounds/s/core | instructions (M) "
          "| floor |" % RUNS)
    print("|---|---|---|---|---|---|")
    total = 0.0
    for path in recordings:
        ms, out = cpu_ms([replay, path])
        total += ms
        count = instructions([replay, path])
        score = out.strip().splitlines()[-1] if out.strip() else "(none)"
        print(f"| {os.path.basename(path)} | {score} | {ms:.1f} | {1000 / max(ms, 1e-3):.0f} | "
              f"{count / 1e6 if count else float('nan'):.1f} | <= {FLOOR_MS:.0f} ms: "
              f"{'met' if ms <= FLOOR_MS else 'MISSED'} |")
    mean = total / len(recordings)
    print(f"\nOver {len(recordings)} recordings: {mean:.1f} ms of CPU a round, "
          f"{1000 / max(mean, 1e-3):.0f} rounds a second per core (floor: <= {FLOOR_MS:.0f} ms, "
          f">= {1000 / FLOOR_MS:.0f} a second); a process that does nothing costs {start_ms:.1f} "
          "ms here.")


if __name__ == "__main__":
    main()
