#!/usr/bin/env bash
# A whole round of the real program, driven by real clicks: the window and the title with its
# music, a shot beside the start picture and one on it, the game's field, bar and panel, the
# score scene after a game without shots, the control back to the title, the saved table, and a
# close request at the end.
set -uo pipefail
name=play
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

inDisplay() {
    local geometry once step
    startGame
    geometry=$(xwininfo -id "$windowId" |
        awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    [ "$geometry" = 800x600 ] || fail "the window is $geometry, not 800x600"
    waitFor "the title" 10 titleShows
    expectSoundHeard "the title music"

    shoot 400,560
    sleep 1.5 # the shot has landed (30 frames) and a game would have begun
    screenshot
    expectScreen "a shot beside the start picture left the title" titleShows

    shoot "$startPicture"
    waitFor "the game" 10 gameShows
    waitFor "the score scene" 150 scoreShows
    # Without a point scored the count is settled at once: the control shows its second picture.
    once=$(pictureColour pic/once.png 30,50)
    step=$(pictureColour pic/step.png 30,50)
    [ "$once" != "$step" ] || fail "once.png and step.png look alike at the probe point"
    [ "$(colourAt "$controlProbe")" = "$once" ] ||
        fail "the control shows $(colourAt "$controlProbe") at $controlProbe, not once.png's $once"

    shoot "$controlPoint"
    waitFor "the title after a shot on the control" 10 titleShows
    [ "$(fileBytes HiScore.dat)" = "${defaultTable[*]}" ] ||
        fail "HiScore.dat holds $(fileBytes HiScore.dat), not the default table"

    sendCloseRequest
    expectCleanEnd "a close request in the title"
}

e2eMain "$@"
