#!/usr/bin/env bash
# The real program on a machine without a sound card (no audio driver chosen, as on a desktop):
# the kit falls back to silence and says so in its one line (the sound library's own search for a
# device stays quiet), the title and the game run, and Escape ends it with status 0.
set -uo pipefail
name=noSoundCard
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

inDisplay() {
    unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE
    startGame
    waitFor "the title" 10 titleShows
    shoot "$startPicture"
    waitFor "the game" 10 gameShows
    pressEscape
    expectCleanEnd "Escape in the game without a sound card"
    grep -q "no sound device" "$log" || fail "the game did not say that it runs silently"
    ! grep -v '^zuvelo: ' "$log" || fail "more than the game's own line on stderr"
}

e2eMain "$@"
