#!/usr/bin/env bash
# The Debian package from a Release build folder: made by CPack, passed by lintian, depending on
# the game's runtime packages and on nothing of the build; installed with dpkg, the program on
# the games PATH shows its title under Xvfb when started from an empty folder with a fresh home,
# and the package is removed again. Uses sudo when not root.
# Usage: debPackage.sh <Release build folder> <closeRequest helper>
set -uo pipefail
name=debPackage
here=$(dirname "$(realpath "$0")")
source "$here/../e2e/e2eCommon.bash"

# The runtime packages the game needs, and names no package of the build may match.
wanted=(libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libfontconfig1
    libfluidsynth3 timgm6mb-soundfont fonts-dejavu-core fonts-open-sans)
unwanted='(-dev|cmake|g\+\+|pkg-config|gtest|googletest)'

# Inside the display: the installed game from an empty folder, its title, Escape.
inDisplay() {
    mkdir "$scratch/start" "$scratch/home"
    cd "$scratch/start" || fail "cannot enter $scratch/start"
    export HOME=$scratch/home
    unset XDG_DATA_HOME
    startGame
    waitFor "the installed game's title" 10 titleShows
    pressEscape
    expectCleanEnd "Escape in the title"
    [ -z "$(ls -A)" ] || fail "the starting folder holds $(ls -A | tr '\n' ' ')"
}

makePackage() {
    local build=$1 version deb depends
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    deb=$build/zuvelo_${version}_$(dpkg --print-architecture).deb
    rm -f "$deb"
    (cd "$build" && cpack -G DEB >/dev/null) || fail "cpack -G DEB failed"
    [ -f "$deb" ] || fail "cpack made no $deb"
    lintian --fail-on error "$deb" 2>/dev/null ||
        fail "lintian reports errors in $deb"
    depends=$(dpkg-deb -f "$deb" Depends)
    for package in "${wanted[@]}"; do
        [[ ", $depends," == *", $package"[\ ,]* ]] || fail "the package does not depend on $package"
    done
    echo "$depends" | tr ',' '\n' | grep -Eq "$unwanted" &&
        fail "the package depends on the build: $depends"
    debFile=$deb
}

if [ "${1:-}" = --in-display ]; then
    e2eMain "$@"
fi
[ $# -eq 2 ] || fail "usage: $0 <Release build folder> <closeRequest helper>"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
# The check installs and then purges the package: a player's own installed copy would go with it.
if dpkg-query -W -f='${Status}' zuvelo 2>/dev/null | grep -q 'install ok installed'; then
    fail "zuvelo is installed on this machine; remove it (dpkg --purge zuvelo) before this check"
fi
makePackage "$1"
# Set first: an install whose configure step fails leaves a half-installed package to purge.
trap '$sudo dpkg --purge zuvelo >/dev/null' EXIT
$sudo dpkg -i "$debFile" >/dev/null || fail "dpkg -i $debFile failed"
program=$(PATH=/usr/games:/usr/bin command -v zuvelo) || fail "no zuvelo on the games PATH"
[ "$program" = /usr/games/zuvelo ] || fail "zuvelo is at $program, not /usr/games/zuvelo"
(runInDisplay "$0" "$program" /usr/share/zuvelo "$2") || exit 1
$sudo dpkg --purge zuvelo >/dev/null || fail "dpkg --purge zuvelo failed"
trap - EXIT
[ ! -e /usr/games/zuvelo ] && [ ! -e /usr/share/zuvelo ] || fail "removing left files behind"
echo "$name: ok"
