#!/usr/bin/env bash
# A close request in the middle of a game ends the real program with status 0.
set -uo pipefail
name=gameClose
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

inDisplay() {
    startGame
    waitFor "the title" 10 titleShows
    shoot "$startPicture"
    waitFor "the game" 10 gameShows
    sleep 1 # into the count-down
    sendCloseRequest
    expectCleanEnd "a close request in the game"
    [ ! -e HiScore.dat ] || fail "a close request in the game wrote HiScore.dat"
}

e2eMain "$@"
