#!/bin/sh
# Stands in for zuvelo-replay in the board's tests, behaving as STAND_IN says: a replay that
# hangs, crashes, finds a mismatch, or runs the real replay (STAND_IN_REPLAY) after a pause.
case "$STAND_IN" in
hang) exec sleep 600 ;;
crash) kill -SEGV $$ ;;
mismatch)
    echo "zuvelo-replay: frame 12: the state differs" >&2
    exit 1
    ;;
slow)
    sleep "${STAND_IN_SECONDS:-1}"
    exec "$STAND_IN_REPLAY" "$1"
    ;;
*) echo "score: 7" ;;
esac
