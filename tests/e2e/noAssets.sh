#!/usr/bin/env bash
# The real program with no pic/ and no sound/ folder anywhere it looks (a copy away from its
# build folder, with no data folder beside it): one line says where it looked, the window opens,
# the title's own colour shows without any picture, nothing is heard, and Escape ends it with
# status 0.
set -uo pipefail
name=noAssets
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

inDisplay() {
    rm -rf pic sound
    mkdir "$scratch/lone"
    cp "$zuvelo" "$scratch/lone/zuvelo"
    zuvelo=$scratch/lone/zuvelo
    startGame
    [ "$(grep -c 'looked in' "$log")" -eq 1 ] &&
        grep -qF "no pictures and sounds found; looked in $PWD, $scratch/share/zuvelo" "$log" ||
        fail "no single line says where the game looked for its files"
    waitFor "the title" 10 titleShows
    sleep 1 # a second of what would be the title music
    [ "$(soundBytes)" -eq 0 ] || fail "$(soundBytes) non-zero bytes of sound without any sound file"
    shoot "$startPicture" # no picture, no hit area: the title stays
    sleep 1.5
    screenshot
    expectScreen "a shot where the missing start picture would be left the title" titleShows
    pressEscape
    expectCleanEnd "Escape in the title without pictures and sounds"
}

e2eMain "$@"
