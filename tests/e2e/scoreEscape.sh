#!/usr/bin/env bash
# A whole game without a shot ends in the score scene, where a real Escape key ends the real
# program with status 0 and leaves the default table, exactly twenty bytes, in HiScore.dat.
set -uo pipefail
name=scoreEscape
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

inDisplay() {
    startGame
    playToScoreScene
    pressEscape
    expectCleanEnd "Escape in the score scene"
    [ "$(fileBytes HiScore.dat)" = "${defaultTable[*]}" ] ||
        fail "HiScore.dat holds '$(fileBytes HiScore.dat)', not the default table"
    # The lock file beside the table is how games that share it take turns saving.
    [ "$(ls)" = "$(printf '%s\n' HiScore.dat HiScore.dat.lock pic sound)" ] ||
        fail "the working folder holds more than it should: $(ls | tr '\n' ' ')"
}

e2eMain "$@"
