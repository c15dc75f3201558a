#!/usr/bin/env bash
# The board's Debian package from a Release build folder: its contents, lintian, its unit's
# hardening and systemd-analyze verify; installed with dpkg beside the game's package, the
# service enabled, the installed replay checking a recorded round from the game's installed
# files, the installed board serving as its unit runs it (its settings, a user of no rights but
# its data) and stopping cleanly on SIGTERM; then removed and purged, leaving nothing behind.
# Where systemd runs, the service installing started answers and stops cleanly; with none (a
# container) the rest is what can be checked.
# Uses sudo when not root.
# Usage: boardPackage.sh <Release build folder> [--with-page]
set -uo pipefail
name=boardPackage
here=$(dirname "$(realpath "$0")")
corpus=$here/../replay/corpus

fail() {
    echo "$name: FAIL: $*" >&2
    exit 1
}

[ $# -ge 1 ] || fail "usage: $0 <Release build folder> [--with-page]"
build=$1
withPage=${2:-}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
for tool in systemd-analyze lintian dpkg-deb curl; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (see ./check)"
done
for package in zuvelo zuvelo-board; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        fail "$package is installed on this machine; dpkg --purge it before this check"
    fi
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
game=$build/zuvelo_${version}_$arch.deb
deb=$build/zuvelo-board_${version}_$arch.deb
if [ ! -f "$deb" ] || [ ! -f "$game" ]; then
    (cd "$build" && cpack -G DEB >/dev/null) || fail "cpack -G DEB failed"
fi
[ -f "$deb" ] || fail "cpack made no $deb"
scratch=$(mktemp -d)
chmod 755 "$scratch"

# --- the package as built ---------------------------------------------------------------------
lintian --fail-on error "$deb" >"$scratch/lintian" 2>&1 ||
    fail "lintian reports errors in $deb: $(cat "$scratch/lintian")"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/contents"
wanted=(/usr/bin/zuvelo-board /usr/bin/zuvelo-replay /lib/systemd/system/zuvelo-board.service
    /etc/default/zuvelo-board /usr/share/man/man1/zuvelo-board.1.gz
    /usr/share/man/man1/zuvelo-replay.1.gz /usr/share/doc/zuvelo-board/copyright
    /usr/share/doc/zuvelo-board/operating.md)
[ "$withPage" = --with-page ] && wanted+=(/usr/share/zuvelo-board/page/index.html)
for file in "${wanted[@]}"; do
    grep -qx "$file" "$scratch/contents" || fail "the package holds no $file"
done
grep -q zuvelo.6 "$scratch/contents" && fail "the board's package holds the game's files"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles 2>/dev/null | grep -qx /etc/default/zuvelo-board ||
    fail "/etc/default/zuvelo-board is not a conffile"
depends=$(dpkg-deb -f "$deb" Depends)
for package in "zuvelo (= $version)" libsqlite3-0 libpqxx; do
    [[ $depends == *"$package"* ]] || fail "the package does not depend on $package: $depends"
done

# --- installed --------------------------------------------------------------------------------
cleanUp() {
    [ -n "${boardPid:-}" ] && kill "$boardPid" 2>/dev/null
    $sudo dpkg --purge zuvelo-board zuvelo >/dev/null 2>&1
    rm -rf "$scratch"
}
trap cleanUp EXIT
$sudo dpkg -i "$game" "$deb" >"$scratch/dpkg" 2>&1 || fail "dpkg -i failed: $(cat "$scratch/dpkg")"
dpkg -L zuvelo-board >"$scratch/owned"
unit=/lib/systemd/system/zuvelo-board.service
systemd-analyze verify "$unit" >"$scratch/verify" 2>&1 ||
    fail "systemd-analyze verify refuses the unit: $(cat "$scratch/verify")"
[ -s "$scratch/verify" ] && fail "systemd-analyze verify warns: $(cat "$scratch/verify")"
for line in DynamicUser=yes StateDirectory=zuvelo-board NoNewPrivileges=yes ProtectSystem=strict \
    ProtectHome=yes PrivateTmp=yes ReadWritePaths=/var/lib/zuvelo-board Restart=on-failure \
    KillMode=mixed EnvironmentFile=/etc/default/zuvelo-board; do
    grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
# Long enough for a replay under way at the default --check-seconds (20) to end.
stopSeconds=$(sed -n 's/^TimeoutStopSec=//p' "$unit")
[ "${stopSeconds:-0}" -gt 40 ] || fail "TimeoutStopSec=$stopSeconds leaves a check no time to end"
[ -L /etc/systemd/system/multi-user.target.wants/zuvelo-board.service ] ||
    fail "installing did not enable the service"

out=$(/usr/bin/zuvelo-board --version) || fail "the installed board does not run"
[[ $out == "zuvelo-board $version" ]] || fail "--version printed '$out'"
read -r recording score < <(head -1 "$corpus/scores.txt")
out=$(cd / && /usr/bin/zuvelo-replay "$corpus/$recording" 2>&1) ||
    fail "the installed replay refuses $recording: $out"
[[ $out == *"score: $score"* ]] || fail "the installed replay of $recording printed '$out'"

# The board as its unit starts it: the settings' values, as a user who may write its data only.
# shellcheck source=/dev/null
. /etc/default/zuvelo-board
mkdir "$scratch/data" && chown nobody "$scratch/data"
setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/zuvelo-board --listen 127.0.0.1:0 \
    --database "sqlite:$scratch/data/board.sqlite" --workers "$ZUVELO_BOARD_WORKERS" \
    --page "$ZUVELO_BOARD_PAGE" $ZUVELO_BOARD_OPTIONS >"$scratch/board.log" 2>&1 &
boardPid=$!
for _ in $(seq 100); do
    port=$(sed -n 's|.*serving http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$scratch/board.log")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the installed board did not start: $(cat "$scratch/board.log")"
base=http://127.0.0.1:$port
[ "$(curl -sf "$base/api/top")" = "[]" ] || fail "GET /api/top did not answer []"
curl -sf -X POST "$base/api/games" | grep -q '"seed"' || fail "POST /api/games issued no game"
if [ "$withPage" = --with-page ]; then
    curl -sfi "$base/play/" | grep -qi '^X-Zuvelo-Board:' || fail "the page is not served at /play/"
fi
kill -TERM "$boardPid"
wait "$boardPid"
status=$?
boardPid=
[ "$status" -eq 0 ] || fail "the board ended with status $status on SIGTERM"
grep -q 'zuvelo-board: stopped' "$scratch/board.log" || fail "the board did not stop cleanly"

# Where systemd runs, installing started the service as its unit says.
if [ -d /run/systemd/system ]; then
    for _ in $(seq 50); do
        systemctl is-active --quiet zuvelo-board && curl -sf http://127.0.0.1:8080/api/top >/dev/null && break
        sleep 0.2
    done
    systemctl is-active --quiet zuvelo-board ||
        fail "the service is not running: $(journalctl -u zuvelo-board -n 20 --no-pager)"
    curl -sf http://127.0.0.1:8080/api/top >/dev/null || fail "the service does not answer"
    $sudo systemctl stop zuvelo-board || fail "the service did not stop"
    journalctl -u zuvelo-board -n 5 --no-pager | grep -q 'zuvelo-board: stopped' ||
        fail "the service did not stop cleanly"
fi

# --- removed ----------------------------------------------------------------------------------
$sudo dpkg --remove zuvelo-board >/dev/null || fail "dpkg --remove zuvelo-board failed"
[ -e /usr/bin/zuvelo-board ] && fail "removing left /usr/bin/zuvelo-board"
[ -e /etc/default/zuvelo-board ] || fail "removing took the settings, which only a purge takes"
$sudo dpkg --purge zuvelo-board zuvelo >/dev/null || fail "dpkg --purge failed"
while read -r file; do
    # Folders are shared (and /lib is a link to one): files only.
    if [ -e "$file" ] && [ ! -d "$file" ]; then
        fail "purging left $file"
    fi
done <"$scratch/owned"
leftovers=$(find /etc/default /etc/systemd /var/lib/systemd -name '*zuvelo-board*' 2>/dev/null)
[ -z "$leftovers" ] || fail "purging left $leftovers"
echo "$name: ok"
