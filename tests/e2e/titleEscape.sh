#!/usr/bin/env bash
# The real program shows its title and a real Escape key there ends it with status 0.
set -uo pipefail
name=titleEscape
source "$(dirname "$(realpath "$0")")/e2eCommon.bash"

inDisplay() {
    startGame
    waitFor "the title" 10 titleShows
    pressEscape
    expectCleanEnd "Escape in the title"
}

e2eMain "$@"
