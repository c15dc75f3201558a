#!/usr/bin/env bash
# A real game with hits, recorded with real input in a virtual display (a player that aims from
# what the window shows, clicking through xdotool), then played back in the window and by
# zuvelo-replay: all three say the same score; the replay shows the game with its sound; a real
# Escape ends a replay early; no replay changes the table.
# Usage: realGame.sh <zuvelo> <source dir> <closeRequest>, with ZUVELO_REPLAY and AIMER set.
set -uo pipefail
name=replayRealGame
source "$(dirname "$(realpath "$0")")/../e2e/e2eCommon.bash"

# Waits up to the limit for the game to end by itself; fails unless its status is 0.
# Usage: expectEndWithin <seconds> <what>
expectEndWithin() {
    local started=$SECONDS status
    while kill -0 "$pid" 2>/dev/null; do
        [ $((SECONDS - started)) -ge "$1" ] && fail "$2 was still running after $1 s"
        sleep 0.5
    done
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "$2 ended with status $status, not 0"
}

recordGameWithHits() {
    local aimerPid
    startGame --record "$scratch/game.rec"
    waitFor "the title" 10 titleShows
    shoot "$startPicture"
    waitFor "the game" 10 gameShows
    "$AIMER" "$windowId" 70 >"$scratch/aimer.log" 2>&1 &
    aimerPid=$!
    waitFor "the score scene" 150 scoreShows
    kill "$aimerPid" 2>/dev/null
    wait "$aimerPid"
    shoot "$controlPoint" # the first landing settles the count, the second leaves
    sleep 1.5
    shoot "$controlPoint"
    waitFor "the title after the score scene" 20 titleShows
    pressEscape
    expectCleanEnd "Escape in the title"
    recorded=$(grep '^score: ' "$log")
    [ "$(grep -c '^score: ' "$log")" -eq 1 ] || fail "the recorded game said: $(cat "$log")"
    [ "${recorded#score: }" -gt 0 ] ||
        fail "the recorded game made no hit; the aimer: $(cat "$scratch/aimer.log")"
}

inDisplay() {
    local table replayed
    recordGameWithHits
    writeBytes HiScore.dat 63 00 00 00 62 00 00 00 61 00 00 00 60 00 00 00 5f 00 00 00
    table=$(fileBytes HiScore.dat)

    : >"$SDL_DISKAUDIOFILE"
    startGame --replay "$scratch/game.rec"
    waitFor "the replayed game" 20 gameShows
    expectSoundHeard "the replay"
    expectEndWithin 150 "the replay in the window"
    replayed=$(grep '^score: ' "$log")
    [ "$replayed" = "$recorded" ] || fail "the replay in the window said '$replayed', not '$recorded'"

    # From another folder, where it writes nothing.
    mkdir "$scratch/elsewhere"
    replayed=$(cd "$scratch/elsewhere" && "$ZUVELO_REPLAY" ../game.rec) ||
        fail "zuvelo-replay ended with $?"
    [ "$replayed" = "$recorded" ] || fail "zuvelo-replay said '$replayed', not '$recorded'"
    [ -z "$(ls -A "$scratch/elsewhere")" ] || fail "zuvelo-replay wrote $(ls -A "$scratch/elsewhere")"

    startGame --replay "$scratch/game.rec"
    waitFor "the replayed title" 10 titleShows
    pressEscape
    expectCleanEnd "a real Escape in a replay"
    grep -q '^score: ' "$log" && fail "a replay ended in its title still said a score"

    [ "$(fileBytes HiScore.dat)" = "$table" ] ||
        fail "a replay changed the table to $(fileBytes HiScore.dat)"
    echo "$name: recorded, replayed in the window and without one: $recorded" \
        "($(stat -c %s "$scratch/game.rec") bytes)"
}

e2eMain "$@"
