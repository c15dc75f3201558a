#!/usr/bin/env bash
# The real program closed in its title the way a window manager's close button does it (a
# WM_DELETE_WINDOW request): it shuts down and ends with status 0.
set -uo pipefail
name=titleClose
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

inDisplay() {
    startGame
    waitFor "the title" 10 titleShows
    sendCloseRequest
    expectCleanEnd "a close request in the title"
}

e2eMain "$@"
