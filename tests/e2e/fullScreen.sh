#!/usr/bin/env bash
# Full screen with no window manager to grant it: F11 asks for it, the window stays as it is,
# and the kit must draw for the window it really has. The whole title shows, uncropped, and a
# real click on the start picture where it shows starts the game; F11 again and Escape end it.
set -uo pipefail
name=fullScreen
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

startCorner=270,415  # inside the start picture, near its top-left corner (20,20 of start.png)
farCorner=760,560    # the title's own colour near the bottom-right corner, inside the frame

wholeTitleShows() {
    seen="want the start picture ${startColour}: "
    countColour "$startColour" "$startCorner"
    [ "$matches" -eq 1 ] || return 1
    titleShows
}

inDisplay() {
    startColour=$(pictureColour pic/start.png 20,20)
    titlePoints+=("$farCorner")
    startGame
    waitFor "the title" 10 wholeTitleShows
    xdotool key --window "$windowId" F11
    sleep 1
    waitFor "the whole title after F11" 10 wholeTitleShows
    shoot "$startPicture"
    waitFor "the game" 10 gameShows
    xdotool key --window "$windowId" F11
    sleep 0.5
    waitFor "the game back in its window" 10 gameShows
    pressEscape
    expectCleanEnd "Escape in the game after full screen and back"
}

e2eMain "$@"
