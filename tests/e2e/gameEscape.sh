#!/usr/bin/env bash
# A real Escape key in the middle of a game ends the real program with status 0, and the game's
# score is not ranked: no high-score file is written.
set -uo pipefail
name=gameEscape
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

inDisplay() {
    startGame
    waitFor "the title" 10 titleShows
    shoot "$startPicture"
    waitFor "the game" 10 gameShows
    sleep 1 # into the count-down
    pressEscape
    expectCleanEnd "Escape in the game"
    [ ! -e HiScore.dat ] || fail "Escape in the game wrote HiScore.dat"
}

e2eMain "$@"
