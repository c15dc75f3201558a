#!/usr/bin/env bash
# The program installed into a prefix that is then moved, started with a fresh home from a folder
# that holds pic/ and sound/ of its own: it takes its pictures and sounds from beside itself and
# shows its title; after a whole game its table is in the player's data folder, and neither the
# starting folder nor the data folder gained a file.
set -uo pipefail
name=installed
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

inDisplay() {
    local build table
    build=$(dirname "$zuvelo")
    picFolder=$PWD/pic
    cmake --install "$build" --prefix "$scratch/first" >/dev/null || fail "cmake --install failed"
    mv "$scratch/first" "$scratch/moved"
    zuvelo=$scratch/moved/bin/zuvelo
    find "$scratch/moved/share/zuvelo" | sort >"$scratch/data-before"
    mkdir "$scratch/start" "$scratch/home"
    cp -r "$picFolder" "$(dirname "$picFolder")/sound" "$scratch/start/"
    cd "$scratch/start" || fail "cannot enter $scratch/start"
    export HOME=$scratch/home
    unset XDG_DATA_HOME

    startGame
    grep -q 'looked in' "$log" && fail "the installed game did not find its files"
    playToScoreScene
    pressEscape
    expectCleanEnd "Escape in the score scene"

    table=$HOME/.local/share/zuvelo/HiScore.dat
    [ -f "$table" ] || fail "no table at $table; home holds: $(find "$HOME" | tr '\n' ' ')"
    [ "$(fileBytes "$table")" = "${defaultTable[*]}" ] ||
        fail "$table holds '$(fileBytes "$table")', not the default table"
    [ "$(ls -A | tr '\n' ' ')" = "pic sound " ] ||
        fail "the starting folder holds $(ls -A | tr '\n' ' ')"
    find "$scratch/moved/share/zuvelo" | sort | cmp -s - "$scratch/data-before" ||
        fail "the data folder changed"
}

e2eMain "$@"
