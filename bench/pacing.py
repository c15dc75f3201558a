#!/usr/bin/env python3
"""The real game and the floors, one after the other in the same X display, watched by the
present probe: frame periods, CPU per second, start-up, peak memory, mouse-to-present latency,
how late sleeps wake and the longest frames around scene changes and music starts. Then each
renderer at 800 x 600 and full screen, beside the plain floor drawn the same way, and the game
at its busiest beside `stress-ng --cpu 2`. Run inside a 1920 x 1080 display (bench/run does it
under Xvfb).
Usage: pacing.py <zuvelo> <floorProgram> <probe.so> <source dir> <out dir>
With PACING_ONLY=stressed, only the game and the crosshair floor beside `stress-ng --cpu 2`.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

zuvelo, floor_program, probe, source, out_dir = map(os.path.abspath, sys.argv[1:6])
TICKS = os.sysconf("SC_CLK_TCK")
SCREEN = (800, 600)
FULL = (1920, 1080)      # the virtual display, and the window made to fill it
FLOOR_FRAMES = 1500
SHORT_FLOOR_FRAMES = 700
GAME_SECONDS = 3241 * 16 / 1000  # the game scene's frames at 16 ms
TITLE_SECONDS = 8
START_AT = (400, 450)    # the start picture, screen pixels
CONTROL_AT = (710, 35)   # the score scene's return control
SCORE_SECONDS = 14       # long enough for the results music to end and the next one to start
COUNT_DOWN_SECONDS = 5   # from the click on the start picture to targets and bullets everywhere
BUSY_SECONDS = 12        # the game scene measured at its busiest, in the shorter runs


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


class placement:
    """Where the drawing screen sits in the window: window pixels of a screen pixel."""

    def __init__(self, window_size):
        self.scale = min(window_size[0] / SCREEN[0], window_size[1] / SCREEN[1])
        self.left = (window_size[0] - SCREEN[0] * self.scale) / 2
        self.top = (window_size[1] - SCREEN[1] * self.scale) / 2

    def __call__(self, x, y):
        return str(int(self.left + x * self.scale)), str(int(self.top + y * self.scale))


class mover:
    """Moves the mouse over the window in a slow circle, as a player would, until stopped, with
    the fire button held if asked. One xdotool process plays the whole path: starting a process
    for every step would load the two cores and the X server more than the programs measured."""

    STEP_SECONDS = 0.1

    def __init__(self, window, seconds, place, fire=False):
        path = ["mousedown", "--window", window, "1"] if fire else []
        for step in range(int(seconds / self.STEP_SECONDS) + 1):
            x = 400 + (step % 40 - 20) * 8
            y = 300 + ((step // 40) % 2 * 2 - 1) * 80
            path += ["mousemove", "--window", window, *place(x, y), "sleep", str(self.STEP_SECONDS)]
        self.window, self.fire = window, fire
        self.process = subprocess.Popen(["xdotool", *path], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def stop(self):
        self.process.terminate()
        self.process.wait()
        if self.fire:
            xdotool("mouseup", "--window", self.window, "1")


def window_of(name):
    return xdotool("search", "--sync", "--name", f"^{name}$").split("\n")[0]


def fill_display(window):
    """Full screen at the display's size. Without a window manager (as under Xvfb) SDL's own
    full-screen request goes unanswered, so the window is moved and sized to cover the display."""
    xdotool("windowmove", "--sync", window, "0", "0")
    xdotool("windowsize", "--sync", window, str(FULL[0]), str(FULL[1]))
    time.sleep(0.5)


def read_probe(path):
    events = {"P": [], "M": [], "S": [], "I": [], "T": [], "H": [], "W": []}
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


def probed(out, driver=None):
    env = dict(os.environ, LD_PRELOAD=probe, PRESENT_PROBE_OUT=out)
    if driver:
        env["SDL_RENDER_DRIVER"] = driver
    return env


def run_floor(work, kind, driver="software", full=False, frames=FLOOR_FRAMES, crosshair=False):
    out = os.path.join(work, f"floor-{kind}{'-crosshair' if crosshair else ''}.probe")
    exec_ms = time.monotonic() * 1000
    args = [floor_program, str(frames), kind, driver, "full" if full else "window"] + \
        (["crosshair"] if crosshair else [])
    proc = subprocess.Popen(args, env=probed(out))
    place = placement(FULL if full else SCREEN)
    wiggle = mover(window_of("Floor"), frames * 0.016, place)
    time.sleep(2)
    cpu, steady = steady_cpu(proc.pid, frames * 0.016 - 5)
    wiggle.stop()
    proc.wait()
    events = read_probe(out)
    return {"presents": events["P"], "mouse": events["M"], "cpu": cpu, "steady": steady,
            "wakes": events["W"], "start_ms": events["P"][0] - exec_ms, "peak_kb": events["H"][0]}


def click(window, place, at):
    xdotool("mousemove", "--window", window, *place(*at), "click", "1")


def start_game(work, out, driver=None, full=False):
    """The game started and its title measured; returns what the rest of the run needs."""
    exec_ms = time.monotonic() * 1000
    proc = subprocess.Popen([zuvelo], env=probed(out, driver), cwd=work)
    window = window_of("Zuvelo")
    if full:
        fill_display(window)
    time.sleep(2)
    title_cpu, _ = steady_cpu(proc.pid, TITLE_SECONDS - 2)
    return proc, window, placement(FULL if full else SCREEN), title_cpu, exec_ms


def finish_game(proc, out, exec_ms, **measured):
    proc.wait(timeout=10)
    events = read_probe(out)
    return dict(measured, presents=events["P"], mouse=events["M"], music=events["S"],
                clock=events["T"], pictures=events["I"], wakes=events["W"],
                start_ms=events["P"][0] - exec_ms, peak_kb=events["H"][0],
                status=proc.returncode)


def run_game(work):
    """One whole loop: title, a game played firing all along, the score scene, the title again."""
    out = os.path.join(work, "game.probe")
    proc, window, place, title_cpu, exec_ms = start_game(work, out)
    click(window, place, START_AT)
    wiggle = mover(window, GAME_SECONDS, place, fire=True)
    time.sleep(COUNT_DOWN_SECONDS)     # into the game, past its set-up and count-down
    cpu, steady = steady_cpu(proc.pid, GAME_SECONDS - COUNT_DOWN_SECONDS - 5)
    wiggle.stop()
    time.sleep(8)                      # the game ends; the score scene starts
    time.sleep(SCORE_SECONDS)
    click(window, place, CONTROL_AT)   # settles the count-up
    time.sleep(1.5)
    click(window, place, CONTROL_AT)   # back to the title, whose music starts again
    time.sleep(3)
    xdotool("key", "--window", window, "Escape")
    return finish_game(proc, out, exec_ms, cpu=cpu, steady=steady, title_cpu=title_cpu)


def run_game_busy(work, driver, full, tag=""):
    """The title, then the game at its busiest, with the given renderer and window size."""
    out = os.path.join(work, f"game-{driver}-{full}{tag}.probe")
    proc, window, place, title_cpu, exec_ms = start_game(work, out, driver, full)
    click(window, place, START_AT)
    wiggle = mover(window, COUNT_DOWN_SECONDS + BUSY_SECONDS + 1, place, fire=True)
    time.sleep(COUNT_DOWN_SECONDS)
    cpu, steady = steady_cpu(proc.pid, BUSY_SECONDS)
    wiggle.stop()
    xdotool("key", "--window", window, "Escape")
    return finish_game(proc, out, exec_ms, cpu=cpu, steady=steady, title_cpu=title_cpu)


def run_game_stressed(work):
    """The title and the game at its busiest while `stress-ng --cpu 2` keeps both cores busy:
    how long the mouse takes to reach the screen when the game must wait for a core. Beside it,
    under the same load, the plain floor drawing a crosshair where the mouse is, at the game's
    priority: how long the mouse takes when the only work is the present itself."""
    if not shutil.which("stress-ng"):
        return None, None
    stress = subprocess.Popen(["stress-ng", "--cpu", "2", "--quiet"])
    try:
        time.sleep(1)
        floor = run_floor(work, "plain", "software", frames=SHORT_FLOOR_FRAMES, crosshair=True)
        return run_game_busy(work, "software", False, "-stressed"), floor
    finally:
        stress.terminate()
        stress.wait()


def main():
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    with tempfile.TemporaryDirectory() as work:
        for folder in ("pic", "sound"):
            os.symlink(os.path.join(source, folder), os.path.join(work, folder))
        if os.environ.get("PACING_ONLY") == "stressed":  # bench/run --stressed
            stressed, stressed_floor = run_game_stressed(work)
            with open(os.path.join(out_dir, "pacing.json"), "w") as out:
                json.dump({"stressed": stressed, "stressed_floor": stressed_floor}, out)
            return
        # The plain floor as a bare SDL2 program gets it, SDL choosing everything itself; the
        # careful one drawn and paced the way the game's kit is.
        results = {"floor": run_floor(work, "careful"),
                   "plain": run_floor(work, "plain", "default"),
                   "game": run_game(work), "renderers": []}
        for driver, full in (("software", False), ("software", True), ("opengl", False),
                             ("opengl", True)):
            floor = run_floor(work, "plain", driver, full, SHORT_FLOOR_FRAMES)
            # The whole loop above was the software renderer at 800 x 600.
            game = results["game"] if (driver, full) == ("software", False) else \
                run_game_busy(work, driver, full)
            results["renderers"].append({"driver": driver, "full": full, "plain": floor,
                                         "game": game})
        results["stressed"], results["stressed_floor"] = run_game_stressed(work)
    with open(os.path.join(out_dir, "pacing.json"), "w") as out:
        json.dump(results, out)


main()
