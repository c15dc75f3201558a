#!/usr/bin/env bash
# The real program with broken files in place of its pictures and sounds: corrupt, truncated and
# huge-claiming PNGs (an IHDR of 100000 x 100000); garbage, cut and nonsense-headed WAV, MP3 and
# MIDI files. Only the start picture is whole, so a real shot can start the game: the title and
# the game run on without what failed to load, shots play their broken sounds, and Escape ends
# the program with status 0.
set -uo pipefail
name=badFiles
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

hugeClaim=$(dirname "$(realpath "$0")")/../fuzz/corpus/png/huge-claim.png

# Replaces the file by one of the broken kinds, chosen by `kind`.
breakPicture() {
    local size
    size=$(stat -c %s "$1")
    case $((kind % 3)) in
    0) # 512 bytes of nonsense in the middle of the compressed pixels
        printf 'corrupt!%.0s' $(seq 64) |
            dd of="$1" bs=1 seek=$((size / 2)) conv=notrunc status=none
        ;;
    1) truncate -s $((size / 2)) "$1" ;;
    2) cp "$hugeClaim" "$1" ;;
    esac
}

breakSound() {
    local size
    size=$(stat -c %s "$1")
    case $((kind % 3)) in
    0) # a WAV header claiming 2 GB, with no channels and no sample rate
        printf 'RIFF\xff\xff\xff\x7fWAVEfmt \x10\0\0\0\1\0\0\0\0\0\0\0' >"$1"
        ;;
    1) truncate -s $((size / 3)) "$1" ;;
    2) yes 'not a sound at all' | head -c 5000 >"$1" ;;
    esac
}

inDisplay() {
    local file
    [ -s "$hugeClaim" ] || fail "no $hugeClaim"
    kind=0
    for file in pic/*.png; do
        [ "$file" = pic/start.png ] && continue
        breakPicture "$file"
        kind=$((kind + 1))
    done
    for file in sound/*; do
        breakSound "$file"
        kind=$((kind + 1))
    done
    startGame
    waitFor "the title" 10 titleShows
    shoot "$startPicture"
    waitFor "the game" 10 gameShows
    for point in 300,300 200,400 500,250; do
        sleep 0.4
        shoot "$point"
    done
    sleep 2 # the shots land, the count-down pictures would show
    screenshot
    expectScreen "the game did not go on" gameShows
    pressEscape
    expectCleanEnd "Escape in the game with broken files"
}

e2eMain "$@"
