#!/usr/bin/env bash
# The real program with no pic/ and no sound/ folder: the window opens, the title's own colour
# shows without any picture, nothing is heard, the game says where it looked for its pictures,
# and Escape ends it with status 0.
set -uo pipefail
name=noAssets
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

inDisplay() {
    rm -rf pic sound
    startGame
    waitFor "the title" 10 titleShows
    sleep 1 # a second of what would be the title music
    [ "$(soundBytes)" -eq 0 ] || fail "$(soundBytes) non-zero bytes of sound without any sound file"
    shoot "$startPicture" # no picture, no hit area: the title stays
    sleep 1.5
    screenshot
    expectScreen "a shot where the missing start picture would be left the title" titleShows
    pressEscape
    expectCleanEnd "Escape in the title without pictures and sounds"
    grep -q "no pictures found in $PWD/pic" "$log" || fail "the game did not say where it looked"
}

e2eMain "$@"
