#!/usr/bin/env python3
"""Turns the measurements of bench/run into tables, the two floors beside the game and each
renderer beside the plain floor, and the frame periods into a file for the plot.
Usage: report.py <out dir>"""
import json
import os
import sys

out_dir = sys.argv[1]
AROUND_MS = 1000  # "the seconds around" a scene change or music start


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * (len(ordered) - 1) + 0.5))] if ordered else float("nan")


def periods(presents, window=None):
    pairs = zip(presents, presents[1:])
    return [b - a for a, b in pairs if window is None or (a >= window[0] and b <= window[1])]


def latencies(presents, reads):
    """For each present, the time since the last mouse position read of its frame."""
    result, r = [], 0
    for before, present in zip(presents, presents[1:]):
        last = None
        while r < len(reads) and reads[r] <= present:
            if reads[r] > before:
                last = reads[r]
            r += 1
        if last is not None:
            result.append(present - last)
    return result


def frame_starts(presents, clock_reads):
    """The first clock read after each present: the game noting the next frame's start."""
    starts, r = [], 0
    for present in presents:
        while r < len(clock_reads) and clock_reads[r] <= present:
            r += 1
        if r < len(clock_reads):
            starts.append(clock_reads[r])
    return starts


def scene_changes(pictures):
    """The first picture load of each burst: a scene setting itself up."""
    return [t for i, t in enumerate(pictures) if i == 0 or t - pictures[i - 1] > AROUND_MS]


def longest_around(presents, t, changes):
    """The longest frame within a second of t, leaving out the periods across scene changes."""
    spans = [b - a for a, b in zip(presents, presents[1:])
             if b >= t - AROUND_MS and a <= t + AROUND_MS and not any(a <= c <= b for c in changes)]
    return max(spans) if spans else float("nan")


def across(presents, t):
    """The period during which t happened."""
    return next((b - a for a, b in zip(presents, presents[1:]) if a <= t <= b), float("nan"))


def inside_scenes(presents, changes):
    """Frame periods, leaving out the one period across each scene change (the leaving scene's
    last wait and the next one's set-up)."""
    spans = []
    for a, b in zip(presents[5:], presents[6:]):
        if not any(a <= c <= b for c in changes):
            spans.append(b - a)
    return spans


def frame_costs():
    rows = {}
    for kit in ("headless", "sdl"):
        path = os.path.join(out_dir, f"frames-{kit}.json")
        if os.path.exists(path):
            for b in json.load(open(path))["benchmarks"]:
                rows.setdefault(b["name"].split("/")[0], {})[kit] = b
    return rows


def lateness(run):
    wakes = run.get("wakes", [])
    return [ms(percentile(wakes, q)) for q in (.5, .99)] + [ms(max(wakes))] if wakes else ["-"] * 3


def ms(v):
    return f"{v:.3f}"


def stressed_lines(line, game, floor):
    """Mouse read to present beside stress-ng --cpu 2: the game's, and the crosshair floor's
    (in the plain column) under the same load in the same run, when there is one."""
    lat = latencies(game["presents"], game["mouse"])
    floor_lat = latencies(floor["presents"], floor["mouse"]) if floor else []
    at = lambda values, q: ms(percentile(values, q)) if values else "-"
    line("... beside stress-ng --cpu 2, p50 (ms)", "-", at(floor_lat, .5), at(lat, .5))
    line("... beside stress-ng --cpu 2, p99 (ms)", "-", at(floor_lat, .99), at(lat, .99),
         "<= 4" + (f" or <= {percentile(floor_lat, .99) + 0.5:.3f}" if floor_lat else ""))


def pacing_table(floor, plain, game, stressed=None, stressed_floor=None):
    fp, pp, gp = (periods(r["presents"], r["steady"]) for r in (floor, plain, game))
    with open(os.path.join(out_dir, "periods.txt"), "w") as f:
        for name, values in (("floor", pp), ("game", gp)):
            f.write(f"# {name}\n" + "".join(f"{v:.4f}\n" for v in values) + "\n\n")
    row = "| {:<44} | {:>9} | {:>9} | {:>9} | {:<24} |"
    line = lambda name, f, p, g, target="": print(row.format(name, f, p, g, target))
    line("figure", "careful", "plain", "game", "target")  # the two floors, then the game
    line("-" * 44, "-" * 9, "-" * 9, "-" * 9, "-" * 24)
    line("frames measured (steady part)", len(fp), len(pp), len(gp), ">= 1000")
    line("frame period p50 (ms)", *(ms(percentile(v, .5)) for v in (fp, pp, gp)), "16.00 +- 0.05")
    line("frame period p99 (ms)", *(ms(percentile(v, .99)) for v in (fp, pp, gp)),
         f"<= {percentile(pp, .99) + 0.5:.3f} (plain + 0.5)")
    line("frame period max (ms)", *(ms(max(v)) for v in (fp, pp, gp)))
    # The game's own pacing, apart from how long each frame then takes to show.
    sp = periods(frame_starts(game["presents"], game.get("clock", [])), game["steady"])
    if sp:
        line("frame start to frame start p50 (ms)", "-", "-", ms(percentile(sp, .5)))
        line("frame start to frame start p99 (ms)", "-", "-", ms(percentile(sp, .99)))
    for name, f, p, g in zip(("p50", "p99", "max"), lateness(floor), lateness(plain),
                             lateness(game)):
        line(f"waking lateness {name} (ms)", f, p, g)
    pct = lambda r, key="cpu": f"{100 * r[key]:.1f}"
    line("CPU on the title (% of one core)", "-", pct(plain), pct(game, "title_cpu"),
         f"<= {150 * plain['cpu']:.1f} (1.5 x plain)")
    line("CPU in the game, firing (% of one core)", pct(floor), pct(plain), pct(game),
         f"<= {200 * plain['cpu']:.1f} (2 x plain)")
    line("exec to first frame (ms)", *(ms(r["start_ms"]) for r in (floor, plain, game)),
         f"<= {floor['start_ms'] + 30:.0f} (careful + 30)")
    line("peak resident memory (MB)", *(f"{r['peak_kb'] / 1024:.1f}" for r in (floor, plain, game)),
         "<= 40")
    lat = latencies(game["presents"], game["mouse"])
    line("mouse read to present p50 (ms)", "-", "-", ms(percentile(lat, .5)), "<= 2")
    line("mouse read to present p99 (ms)", "-", "-", ms(percentile(lat, .99)), "<= 1.5")
    if stressed:
        stressed_lines(line, stressed, stressed_floor)
    changes = scene_changes(game["pictures"])[1:]  # the first burst is start-up
    line("longest frame inside a scene, whole loop (ms)", "-", "-",
         ms(max(inside_scenes(game["presents"], changes))), "<= 20")
    at = lambda t: f"{(t - game['presents'][0]) / 1000:.1f} s"
    for t in changes:
        line(f"scene change @{at(t)}: the frame across it", "-", "-",
             ms(across(game["presents"], t)), "(set-up; see the doc)")
        line(f"scene change @{at(t)}: longest other +-1 s", "-", "-",
             ms(longest_around(game["presents"], t, changes)), "<= 20")
    for t in game["music"]:
        line(f"music start @{at(t)}: longest frame +-1 s", "-", "-",
             ms(longest_around(game["presents"], t, changes)), "<= 20")


def renderer_table(renderers):
    """Each renderer and window size: the plain floor drawn the same way beside the game."""
    row = "| {:<22} | {:>11} | {:>16} | {:>16} | {:>9} | {:>15} |"
    print(row.format("renderer, window", "plain CPU %", "title CPU % (x)", "game CPU % (x)",
                     "game p50", "p99 game/plain"))
    print(row.format("-" * 22, "-" * 11, "-" * 16, "-" * 16, "-" * 9, "-" * 15))
    for r in renderers:
        p, g = r["plain"], r["game"]
        pp, gp = periods(p["presents"], p["steady"]), periods(g["presents"], g["steady"])
        times = lambda cpu: f"{100 * cpu:.1f} ({cpu / p['cpu']:.2f})"
        size = "1920 x 1080" if r["full"] else "800 x 600"
        print(row.format(f"{r['driver']}, {size}", f"{100 * p['cpu']:.1f}", times(g["title_cpu"]),
                         times(g["cpu"]), ms(percentile(gp, .5)),
                         f"{percentile(gp, .99):.2f} / {percentile(pp, .99):.2f}"))


def main():
    data = json.load(open(os.path.join(out_dir, "pacing.json")))
    if "game" not in data:  # bench/run --stressed: that part alone
        row = "| {:<44} | {:>9} | {:>9} | {:>9} | {:<24} |"
        line = lambda name, f, p, g, target="": print(row.format(name, f, p, g, target))
        line("mouse read to present", "", "crosshair", "game", "target")
        stressed_lines(line, data["stressed"], data.get("stressed_floor"))
        return
    pacing_table(data["floor"], data["plain"], data["game"], data.get("stressed"),
                 data.get("stressed_floor"))
    print()
    renderer_table(data["renderers"])
    print()
    costs = frame_costs()
    if costs:
        row = "| {:<44} | {:>10} | {:>10} |"
        print(row.format("frame cost, mean (p99) in us", "headless", "SDL sw"))
        print(row.format("-" * 44, "-" * 10, "-" * 10))
        for name, kits in costs.items():
            cell = lambda k: (f"{kits[k]['real_time']:.0f} ({kits[k]['p99_us']:.0f})" if k in kits else "-")
            print(row.format(name, cell("headless"), cell("sdl")))
    print(f"\nexit status of the game: {data['game']['status']}")


main()
