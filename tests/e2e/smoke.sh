#!/usr/bin/env bash
# The real program in a virtual X display: its window "Zuvelo" opens with an 800 x 600 client
# area, and a real Escape key ends it with status 0 within a few seconds.
# Usage: smoke.sh <zuvelo binary> <source dir holding pic/ and sound/>
set -uo pipefail

fail() {
    echo "smoke: FAIL: $*" >&2
    [ -s "${log:-}" ] && sed 's/^/smoke: game said: /' "$log" >&2
    exit 1
}

# Runs inside the virtual display.
inDisplay() {
    local zuvelo=$1 id geometry status
    log=$PWD/game.log
    "$zuvelo" >"$log" 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null' EXIT
    id=$(timeout 10 xdotool search --sync --name '^Zuvelo$' 2>/dev/null | head -n 1)
    [ -n "$id" ] || fail "no window named Zuvelo appeared within 10 s"
    geometry=$(xwininfo -id "$id" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    [ "$geometry" = 800x600 ] || fail "the window is $geometry, not 800x600"
    sleep 0.5  # let it run some frames first
    kill -0 "$pid" 2>/dev/null || fail "the game ended before Escape was pressed"
    xdotool key --window "$id" Escape
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the game was still running 5 s after Escape"
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "the game ended with status $status, not 0"
    echo "smoke: ok: window $geometry, Escape ended the game with status 0"
}

if [ "${1:-}" = --in-display ]; then
    inDisplay "$2"
    exit
fi

[ $# -eq 2 ] || { echo "usage: $0 <zuvelo binary> <source dir>" >&2; exit 2; }
script=$(realpath "$0")
zuvelo=$(realpath "$1")
for tool in xvfb-run xdotool xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (see ./check)"
done
[ -x "$zuvelo" ] || fail "no program at $1"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for folder in pic sound; do
    [ -d "$2/$folder" ] && ln -s "$(realpath "$2/$folder")" "$scratch/$folder"
done
cd "$scratch" || fail "cannot enter $scratch"
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1024x768x24" bash "$script" --in-display "$zuvelo"
