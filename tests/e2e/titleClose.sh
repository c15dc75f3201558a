#!/usr/bin/env bash
# The real program in a virtual X display, closed the way a window manager's close button does
# it (a WM_DELETE_WINDOW request): it shuts down and ends with status 0 within a few seconds.
# Usage: close.sh <zuvelo binary> <source dir holding pic/ and sound/> <closeRequest helper>
set -uo pipefail
name=close
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

if [ "${1:-}" = --in-display ]; then
    startGame "$2"
    "$3" "$windowId" || fail "could not send the close request"
    expectCleanEnd "the close request"
    echo "close: ok: the close request ended the game with status 0"
    exit
fi

[ $# -eq 3 ] || { echo "usage: $0 <zuvelo binary> <source dir> <closeRequest>" >&2; exit 2; }
runInDisplay "$0" "$1" "$2" "$(realpath "$3")"
