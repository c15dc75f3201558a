#!/bin/sh
# Stands in for zuvelo-replay in the board's tests, behaving as STAND_IN says: a replay that
# hangs (with its output open or closed), crashes, finds a mismatch, plays two games or none,
# scores the recording's size, or runs the real replay (STAND_IN_REPLAY) after a pause; else
# every game scores 7.
case "$STAND_IN" in
hang) exec sleep 600 ;;
quiet) exec sleep 600 >/dev/null 2>&1 ;;
crash) kill -SEGV $$ ;;
mismatch)
    echo "zuvelo-replay: frame 12: the state differs" >&2
    exit 1
    ;;
two) printf 'score: 7\nscore: 9\n' ;;
none) ;;
size) echo "score: $(wc -c <"$1")" ;;
slow)
    sleep "${STAND_IN_SECONDS:-1}"
    exec "$STAND_IN_REPLAY" "$1"
    ;;
*) echo "score: 7" ;;
esac
