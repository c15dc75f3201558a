#!/usr/bin/env python3
"""Plays one whole round of the real game in a virtual display, aiming by what the screen shows,
with the sound captured through SDL's disk driver; then checks the capture: no clipped sample,
and the score scene's results piece handing over to the next piece within a second.

Usage: tools/record-round.py [zuvelo binary] [--keep FOLDER]
       (default build/release/zuvelo, as ./play builds; --keep leaves the capture, 16-bit stereo
       raw at 44.1 kHz, and the screenshots there). Takes about a hundred seconds.
The stored table is five scores of 300 to 80, so a round's score is counted up but not
applauded, and nothing covers the gap between the two pieces.
"""
import array
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

W, H = 800, 600
RATE = 44100
FIELD = (2, 122, 680, 600)  # x0, y0, x1, y1 of the playing field
CUE_POINT = (305, 25)  # inside the cue box
TARGETS = {1: (210, 30, 30), 2: (30, 210, 30), 3: (30, 30, 210)}
CUES = [((255, 150, 150), 1, 1), ((100, 20, 20), 2, 1), ((130, 255, 130), 1, 2),
        ((20, 100, 20), 2, 2), ((150, 150, 255), 1, 3), ((20, 20, 100), 2, 3)]
ITEMS = [(255, 140, 26), (182, 60, 240)]  # the two badges' colours
SHOT_FLIGHT = 0.62  # seconds from the click to the landing: 30 frames and the click's delay
ITEM_LEAD = 200  # pixels: the item flies 3 a frame and is picked up 60 frames after the shot
STORED = (300, 200, 100, 90, 80)
PLAY_SECONDS = 50
SCORE_SECONDS = 22
HANDOVER_LIMIT = 1.0


def grab():
    shot = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True).stdout
    return shot, time.time()


def colour(shot, x, y):
    i = (y * W + x) * 3
    return shot[i], shot[i + 1], shot[i + 2]


def blobs(shot, colours):
    """Centres of the patches of the given colours in the field, sampled every 4 pixels."""
    groups = []
    for y in range(FIELD[1], FIELD[3], 4):
        for x in range(FIELD[0], FIELD[2], 4):
            c = colour(shot, x, y)
            if not any(all(abs(p - q) <= 12 for p, q in zip(c, k)) for k in colours):
                continue
            for g in groups:
                if abs(g[0][0] - x) < 45 and abs(g[0][1] - y) < 45:
                    g.append((x, y))
                    break
            else:
                groups.append([(x, y)])
    return [(sum(p[0] for p in g) / len(g), sum(p[1] for p in g) / len(g), len(g))
            for g in groups if len(g) >= 3]


def aim(before, after, dt, colours):
    """Where to shoot the biggest patch so that the shot lands on it: where it will be."""
    best = None
    for x, y, size in blobs(after, colours):
        old = min(blobs(before, colours), key=lambda p: (p[0] - x) ** 2 + (p[1] - y) ** 2,
                  default=None)
        vx, vy = 0.0, 0.0
        if old and (old[0] - x) ** 2 + (old[1] - y) ** 2 < 40 ** 2:
            vx, vy = (x - old[0]) / dt, (y - old[1]) / dt
        tx, ty = x + vx * SHOT_FLIGHT, y + vy * SHOT_FLIGHT
        inside = FIELD[0] + 8 < tx < FIELD[2] - 10 and FIELD[1] + 8 < ty < FIELD[3] - 10
        if inside and (best is None or size > best[2]):
            best = (tx, ty, size)
    return best


def play(window, seconds):
    def click(x, y, button=1):
        subprocess.run(["xdotool", "mousemove", "--window", window, str(int(x)), str(int(y)),
                        "click", str(button)], check=True)

    shade, end = 1, time.time() + seconds
    while time.time() < end:
        before, t0 = grab()
        time.sleep(0.05)
        after, t1 = grab()
        cue = colour(after, *CUE_POINT)
        _, want_shade, want_colour = min(
            CUES, key=lambda c: sum((p - q) ** 2 for p, q in zip(c[0], cue)))
        item = blobs(after, ITEMS)
        if item:
            click(min(item[0][0] + ITEM_LEAD, FIELD[2] - 10), item[0][1])
            time.sleep(0.7)
            continue
        if want_shade != shade:
            click(340, 300, 3)
            shade = want_shade
        target = aim(before, after, t1 - t0, [TARGETS[want_colour]])
        if target:
            click(target[0], target[1])
            time.sleep(0.6)


def silent_runs(samples, first, last, shortest):
    """(start, end) in seconds of every stretch of exact silence of at least `shortest` s."""
    runs, start = [], None
    for i in range(max(0, int(first * RATE)), min(len(samples) // 2, int(last * RATE))):
        quiet = samples[2 * i] == 0 and samples[2 * i + 1] == 0
        if quiet and start is None:
            start = i
        elif not quiet and start is not None:
            if i - start >= shortest * RATE:
                runs.append((start / RATE, i / RATE))
            start = None
    return runs


def check(capture):
    samples = array.array("h", open(capture, "rb").read())
    if sys.byteorder == "big":
        samples.byteswap()
    clipped = sum(1 for v in samples if v >= 32767 or v <= -32767)
    peak = max(max(samples), -min(samples))
    print(f"{len(samples) / 2 / RATE:.1f} s captured, peak {peak} "
          f"({20 * math.log10(max(peak, 1) / 32768):.1f} dBFS), "
          f"{clipped} clipped samples")
    problems = [f"{clipped} clipped samples"] if clipped else []
    # Music plays from the title on without a break until the game ends: the first silence
    # after the title's start is the change to the score scene, whose results piece starts
    # after it; the next silence, four seconds or more into the piece, is the hand-over.
    runs = silent_runs(samples, 5.0, len(samples) / 2 / RATE, 0.03)
    if len(runs) < 2:
        return problems + ["no results piece and hand-over found in the capture"]
    piece = runs[0][1]
    handover = next((r for r in runs[1:] if r[0] - piece > 4.0), None)
    if handover is None:
        return problems + ["the results piece did not hand over"]
    print(f"results piece from {piece:.2f} s, silent from {handover[0]:.2f} s "
          f"({handover[0] - piece:.2f} s in), the next piece at {handover[1]:.2f} s: "
          f"{handover[1] - handover[0]:.2f} s of silence between them")
    if handover[1] - handover[0] > HANDOVER_LIMIT:
        problems.append(f"{handover[1] - handover[0]:.2f} s of silence at the hand-over")
    return problems


def in_display(game, top, keep):
    work = tempfile.mkdtemp()
    for folder in ("pic", "sound"):
        shutil.copytree(os.path.join(top, folder), os.path.join(work, folder))
    with open(os.path.join(work, "HiScore.dat"), "wb") as table:
        table.write(struct.pack("<5i", *STORED))
    capture = os.path.join(keep, "round.raw")
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=capture)
    game_run = subprocess.Popen([game], cwd=work, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    try:
        window = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--name",
                                 "^Zuvelo$"], capture_output=True, text=True,
                                check=True).stdout.split()[0]
        time.sleep(1)
        subprocess.run(["xdotool", "mousemove", "--window", window, "400", "450", "click", "1"],
                       check=True)
        time.sleep(6)
        play(window, PLAY_SECONDS)
        subprocess.run(["import", "-window", "root", os.path.join(keep, "play.png")], check=True)
        time.sleep(SCORE_SECONDS)
        subprocess.run(["import", "-window", "root", os.path.join(keep, "score.png")], check=True)
        subprocess.run(["xdotool", "key", "--window", window, "Escape"], check=True)
        game_run.wait(timeout=10)
    finally:
        if game_run.poll() is None:
            game_run.kill()
        shutil.rmtree(work)
    return check(capture)


def main():
    args = sys.argv[1:]
    keep = None
    if "--keep" in args:
        keep = args[args.index("--keep") + 1]
        del args[args.index("--keep"):args.index("--keep") + 2]
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    game = os.path.abspath(args[0] if args else os.path.join(top, "build/release/zuvelo"))
    if not os.access(game, os.X_OK):
        sys.exit(f"no game at {game}: run ./play once, or name the binary")
    if os.environ.get("RECORD_ROUND_IN_DISPLAY") != "1":
        env = dict(os.environ, RECORD_ROUND_IN_DISPLAY="1")
        command = ["xvfb-run", "-a", "-s", f"-screen 0 {W}x{H}x24", sys.executable,
                   os.path.abspath(__file__), game] + (["--keep", os.path.abspath(keep)]
                                                       if keep else [])
        sys.exit(subprocess.run(command, env=env).returncode)
    folder = keep or tempfile.mkdtemp()
    os.makedirs(folder, exist_ok=True)
    try:
        problems = in_display(game, top, folder)
    finally:
        if keep is None:
            shutil.rmtree(folder)
    for problem in problems:
        print(problem, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
