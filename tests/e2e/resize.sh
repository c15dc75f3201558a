#!/usr/bin/env bash
# The real window made wider than the game's picture: the 800 x 600 picture keeps its shape and
# size (a whole-number scale fits), centred between black bars, and a real click on the start
# picture where it is now shown starts the game.
set -uo pipefail
name=resize
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

barsLeft=100 # the picture's left edge once the window is 1000 x 600
blackPoints=(10,300 90,10 910,590 990,300)

# A point of the 800 x 600 picture where the widened window shows it.
shifted() {
    local point out=()
    for point in "$@"; do
        out+=("$((${point%,*} + barsLeft)),${point#*,}")
    done
    echo "${out[@]}"
}

widenedTitleShows() {
    local all
    seen="want black bars: "
    countColour 0,0,0 "${blackPoints[@]}"
    all=$matches
    seen+="want the title $titleBackground: "
    # shellcheck disable=SC2046
    countColour "$titleBackground" $(shifted "${titlePoints[@]}")
    [ $((all + matches)) -eq $((${#blackPoints[@]} + ${#titlePoints[@]})) ]
}

widenedGameShows() {
    local all
    seen="want the bar $barColor: "
    # shellcheck disable=SC2046
    countColour "$barColor" $(shifted "${barPoints[@]}")
    all=$matches
    seen+="want the panel $panelColor: "
    # shellcheck disable=SC2046
    countColour "$panelColor" $(shifted "${panelPoints[@]}")
    [ $((all + matches)) -eq $((${#barPoints[@]} + ${#panelPoints[@]})) ]
}

inDisplay() {
    startGame
    waitFor "the title" 10 titleShows
    xdotool windowsize "$windowId" 1000 600 || fail "could not resize the window"
    waitFor "the title between black bars" 10 widenedTitleShows
    shoot "$((${startPicture%,*} + barsLeft)),${startPicture#*,}"
    waitFor "the game between black bars" 10 widenedGameShows
    pressEscape
    expectCleanEnd "Escape in the game"
}

e2eMain "$@"
