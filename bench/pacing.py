#!/usr/bin/env python3
"""The real game and the floor, one after the other in the same X display, watched by the
present probe: frame periods, CPU per second, start-up, peak memory, mouse-to-present latency
and the longest frames around scene changes and music starts. Run inside a display (bench/run
does it under Xvfb). Usage: pacing.py <zuvelo> <floorProgram> <probe.so> <source dir> <out dir>
"""
import json
import os
import subprocess
import sys
import tempfile
import time

zuvelo, floor_program, probe, source, out_dir = map(os.path.abspath, sys.argv[1:6])
TICKS = os.sysconf("SC_CLK_TCK")
FLOOR_FRAMES = 1500
GAME_SECONDS = 3241 * 16 / 1000  # the game scene's frames at 16 ms
START_AT = (400, 450)    # the start picture, window pixels
CONTROL_AT = (710, 35)   # the score scene's return control
SCORE_SECONDS = 14       # long enough for the results music to end and the next one to start


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


class mover:
    """Moves the mouse over the window in a slow circle, as a player would, until stopped. One
    xdotool process plays the whole path: starting a process for every step would load the two
    cores and the X server more than the programs being measured do."""

    STEP_SECONDS = 0.1

    def __init__(self, window, seconds):
        path = []
        for step in range(int(seconds / self.STEP_SECONDS) + 1):
            x = 400 + (step % 40 - 20) * 8
            y = 300 + ((step // 40) % 2 * 2 - 1) * 80
            path += ["mousemove", "--window", window, str(x), str(y), "sleep", str(self.STEP_SECONDS)]
        self.process = subprocess.Popen(["xdotool", *path], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def stop(self):
        self.process.terminate()
        self.process.wait()


def window_of(name):
    return xdotool("search", "--sync", "--name", f"^{name}$").split("\n")[0]


def read_probe(path):
    events = {"P": [], "M": [], "S": [], "I": [], "T": [], "H": []}
    with open(path) as lines:
        for line in lines:
            kind, value = line.split()
            events[kind].append(float(value))
    return events


def steady_cpu(pid, seconds):
    """CPU seconds per second over the next `seconds`, and that window in probe milliseconds."""
    first, start = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    end = time.monotonic()
    return (cpu_seconds(pid) - first) / (end - start), [start * 1000, end * 1000]


def run_floor(work):
    out = os.path.join(work, "floor.probe")
    env = dict(os.environ, LD_PRELOAD=probe, PRESENT_PROBE_OUT=out)
    exec_ms = time.monotonic() * 1000
    proc = subprocess.Popen([floor_program, str(FLOOR_FRAMES)], env=env)
    wiggle = mover(window_of("Floor"), FLOOR_FRAMES * 0.016)
    time.sleep(2)
    cpu, steady = steady_cpu(proc.pid, FLOOR_FRAMES * 0.016 - 5)
    wiggle.stop()
    proc.wait()
    events = read_probe(out)
    return {"presents": events["P"], "cpu": cpu, "steady": steady,
            "start_ms": events["P"][0] - exec_ms,
            "peak_kb": events["H"][0]}


def click(window, at):
    xdotool("mousemove", "--window", window, str(at[0]), str(at[1]), "click", "1")


def run_game(work):
    out = os.path.join(work, "game.probe")
    for folder in ("pic", "sound"):
        os.symlink(os.path.join(source, folder), os.path.join(work, folder))
    env = dict(os.environ, LD_PRELOAD=probe, PRESENT_PROBE_OUT=out)
    exec_ms = time.monotonic() * 1000
    proc = subprocess.Popen([zuvelo], env=env, cwd=work)
    window = window_of("Zuvelo")
    time.sleep(3)                      # the title
    click(window, START_AT)
    wiggle = mover(window, GAME_SECONDS)
    time.sleep(3)                      # into the game, past its set-up
    cpu, steady = steady_cpu(proc.pid, GAME_SECONDS - 8)
    wiggle.stop()
    time.sleep(8)                      # the game ends; the score scene starts
    time.sleep(SCORE_SECONDS)
    click(window, CONTROL_AT)          # settles the count-up
    time.sleep(1.5)
    click(window, CONTROL_AT)          # back to the title, whose music starts again
    time.sleep(3)
    xdotool("key", "--window", window, "Escape")
    proc.wait(timeout=10)
    events = read_probe(out)
    return {"presents": events["P"], "mouse": events["M"], "music": events["S"],
            "clock": events["T"],
            "pictures": events["I"], "cpu": cpu, "steady": steady, "start_ms":
            events["P"][0] - exec_ms, "peak_kb": events["H"][0], "status": proc.returncode}


def main():
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    with tempfile.TemporaryDirectory() as work:
        results = {"floor": run_floor(work), "game": run_game(work)}
    with open(os.path.join(out_dir, "pacing.json"), "w") as out:
        json.dump(results, out)


main()
