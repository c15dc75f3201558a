#!/usr/bin/env bash
# The real program where no display can be opened: one line on stderr, in the program's own
# prefix, that says what SDL reported for each display the environment names (the Wayland
# library's own complaint kept off it), and status 255 (-1), for each case of the table.
# Usage: noDisplay.sh <zuvelo> <source folder>
set -uo pipefail
name=noDisplay

fail() {
    echo "$name: FAIL: $*" >&2
    exit 1
}

[ $# -eq 2 ] || fail "usage: $0 <zuvelo> <source folder>"
zuvelo=$1
cd "$2" || fail "no source folder $2"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
said=$runtime/said
window="zuvelo: cannot open the window: no display to show the window on"

# The environment given, and the one line expected on stderr.
cases=(
    "DISPLAY=:87|$window (DISPLAY=:87: x11 not available)"
    "|$window (DISPLAY and WAYLAND_DISPLAY are unset)"
    "WAYLAND_DISPLAY=wayland-87 XDG_RUNTIME_DIR=$runtime|$window (WAYLAND_DISPLAY=wayland-87: wayland not available)"
    "DISPLAY=:87 WAYLAND_DISPLAY=wayland-87|$window (DISPLAY=:87: x11 not available; WAYLAND_DISPLAY=wayland-87: wayland not available)"
)
for case in "${cases[@]}"; do
    IFS='|' read -r given expected <<<"$case"
    # shellcheck disable=SC2086 # the case's variables are words of their own
    env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
        $given timeout 20 "$zuvelo" </dev/null >/dev/null 2>"$said"
    status=$?
    [ "$status" -eq 255 ] || fail "with '$given' the program ended with status $status"
    [ "$(cat "$said")" = "$expected" ] ||
        fail "with '$given' stderr held '$(cat "$said")', not '$expected'"
done
echo "$name: ok"
