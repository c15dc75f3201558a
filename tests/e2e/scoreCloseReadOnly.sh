#!/usr/bin/env bash
# The real program in a working folder it cannot write to: a whole game plays, the score scene
# ranks the player's 0 above the stored -1, and a close request there ends the program with
# status 0. The save fails, so the old table stays as it was and no stray file appears.
# As root the game runs as nobody, since root writes through a folder's mode bits.
set -uo pipefail
name=scoreCloseReadOnly
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

oldTable=(28 00 00 00 1e 00 00 00 14 00 00 00 0a 00 00 00 ff ff ff ff) # 40, 30, 20, 10, -1

# Makes the working folder read-only for the user the game runs as; sets `launcher`.
lockWorkingFolder() {
    launcher=()
    if [ "$(id -u)" -eq 0 ]; then
        chmod 0755 "$scratch"
        install -m 0755 "$zuvelo" "$scratch/zuvelo"
        zuvelo=$scratch/zuvelo
        launcher=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups
            env HOME=/nonexistent)
    fi
    chmod -R a+rX . && chmod 0555 .
    if ${launcher[@]+"${launcher[@]}"} touch probe 2>/dev/null; then
        fail "the game's user can still write to the working folder"
    fi
}

inDisplay() {
    local before
    writeBytes HiScore.dat "${oldTable[@]}"
    lockWorkingFolder
    before=$(ls -A)
    export SDL_DISKAUDIOFILE=/dev/null # the sound output is not looked at here
    startGame
    playToScoreScene
    sendCloseRequest
    expectCleanEnd "a close request in the score scene"
    [ "$(fileBytes HiScore.dat)" = "${oldTable[*]}" ] ||
        fail "HiScore.dat holds '$(fileBytes HiScore.dat)', not the old table"
    [ "$(ls -A)" = "$before" ] || fail "the working folder changed: $(ls -A | tr '\n' ' ')"
}

e2eMain "$@"
