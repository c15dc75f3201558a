#!/usr/bin/env bash
# The desktop game against a real board on 127.0.0.1, in a virtual display with real input: an
# unreachable board leaves the game playable with one line said about it; a game played for the
# board (with a player that aims) is sent at its end, checked, and its verdict printed as
# "board: accepted, score N, rank R", where N is the score the game counted and the score that
# zuvelo-replay finds in the recording the board keeps, and the game's own copy of the recording
# goes once the verdict came. The local table still ranks the game.
# Usage: boardGame.sh <zuvelo> <source dir> <closeRequest>, with ZUVELO_BOARD, ZUVELO_REPLAY and
# AIMER set.
set -uo pipefail
name=boardGame
source "$(dirname "$(realpath "$0")")/../e2e/e2eCommon.bash"

# Starts a board of its own on a free port of 127.0.0.1 over an SQLite file; sets boardUrl.
startBoard() {
    local started=$SECONDS
    "$ZUVELO_BOARD" --listen 127.0.0.1:0 --database "sqlite:$scratch/board.sqlite" \
        --replay-program "$ZUVELO_REPLAY" >"$scratch/board.log" 2>&1 &
    boardPid=$!
    until grep -q 'serving http://127.0.0.1:[0-9]*/' "$scratch/board.log"; do
        kill -0 "$boardPid" 2>/dev/null || fail "the board ended: $(cat "$scratch/board.log")"
        [ $((SECONDS - started)) -ge 10 ] && fail "the board did not start within 10 s"
        sleep 0.1
    done
    boardUrl=$(grep -o 'http://127.0.0.1:[0-9]*' "$scratch/board.log" | head -n 1)
}

stopBoard() {
    kill "$boardPid" 2>/dev/null
    wait "$boardPid" 2>/dev/null
}

# The game cannot reach its board: it says so in one line and plays as usual.
unreachableBoard() {
    local closedPort=1
    startGame --board "http://127.0.0.1:$closedPort" --name Ada
    waitFor "the title without a board" 10 titleShows
    shoot "$startPicture"
    waitFor "the game without a board" 10 gameShows
    pressEscape
    expectCleanEnd "Escape in a game without its board"
    # The disk sound driver's own lines aside, the game's.
    [ "$(grep -c -e '^zuvelo: ' -e '^board: ' "$log")" -eq 1 ] ||
        fail "without a board the game said: $(cat "$log")"
    grep -q "^zuvelo: the board at http://127.0.0.1:$closedPort cannot be reached" "$log" ||
        fail "the game did not say the board cannot be reached: $(cat "$log")"
}

# Waits for the game to print the board's verdict; sets verdict.
waitForVerdict() {
    local started=$SECONDS
    until verdict=$(grep '^board: ' "$log"); do
        kill -0 "$pid" 2>/dev/null || fail "the game ended without the board's verdict"
        [ $((SECONDS - started)) -ge 60 ] && fail "no verdict of the board within 60 s"
        sleep 0.5
    done
}

boardRound() {
    local aimerPid counted game replayed
    startGame --board "$boardUrl" --name "Ada Lovelace"
    trap 'kill "$pid" 2>/dev/null; stopBoard' EXIT
    waitFor "the title" 10 titleShows
    shoot "$startPicture"
    waitFor "the game" 10 gameShows
    "$AIMER" "$windowId" 70 >"$scratch/aimer.log" 2>&1 &
    aimerPid=$!
    waitFor "the score scene" 150 scoreShows
    kill "$aimerPid" 2>/dev/null
    wait "$aimerPid"
    waitForVerdict
    counted=$(sed -n 's/^score: //p' "$log")
    [ -n "$counted" ] || fail "the game said no score: $(cat "$log")"
    [ "$counted" -gt 0 ] || fail "the game made no hit; the aimer: $(cat "$scratch/aimer.log")"
    [ "$verdict" = "board: accepted, score $counted, rank 1" ] ||
        fail "the board's verdict was '$verdict' for a game of $counted; the board said:" \
            "$(cat "$scratch/board.log")"

    # What the board keeps replays to the same score.
    game=$(curl -sf "$boardUrl/api/top?limit=1" | sed -n 's/.*"game":\([0-9]*\).*/\1/p')
    [ -n "$game" ] || fail "the board's top holds no game"
    curl -sf -o "$scratch/kept.zrec" "$boardUrl/api/games/$game/recording" ||
        fail "the board gives no recording of game $game"
    replayed=$(cd "$scratch" && "$ZUVELO_REPLAY" kept.zrec) ||
        fail "zuvelo-replay of the board's recording ended with $?"
    [ "$replayed" = "score: $counted" ] ||
        fail "zuvelo-replay of the board's recording said '$replayed', not 'score: $counted'"

    pressEscape
    expectCleanEnd "Escape in the score scene after the verdict"
    [ -z "$(ls -A "$XDG_DATA_HOME/zuvelo/unsent")" ] ||
        fail "the game kept its recording after the verdict: $(ls "$XDG_DATA_HOME/zuvelo/unsent")"
    echo "$name: $verdict (the aimer: $(cat "$scratch/aimer.log"))"
}

inDisplay() {
    export XDG_DATA_HOME=$scratch/data
    unreachableBoard
    startBoard
    boardRound
    stopBoard
}

e2eMain "$@"
