#!/usr/bin/env bash
# The real program in a virtual X display: its window "Zuvelo" opens with an 800 x 600 client
# area, and a real Escape key ends it with status 0 within a few seconds.
# Usage: smoke.sh <zuvelo binary> <source dir holding pic/ and sound/>
set -uo pipefail
name=smoke
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

if [ "${1:-}" = --in-display ]; then
    startGame "$2"
    geometry=$(xwininfo -id "$windowId" |
        awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    [ "$geometry" = 800x600 ] || fail "the window is $geometry, not 800x600"
    xdotool key --window "$windowId" Escape
    expectCleanEnd "Escape"
    echo "smoke: ok: window $geometry, Escape ended the game with status 0"
    exit
fi

[ $# -ge 2 ] || { echo "usage: $0 <zuvelo binary> <source dir>" >&2; exit 2; }
runInDisplay "$0" "$1" "$2"
