#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: every file in its place, icons of the sizes their
# folders say, a desktop entry and AppStream data that validate, and the installed program's
# answers to --help, --version and an unknown option.
# Usage: installedFiles.sh <build folder>
set -uo pipefail
name=installedFiles

fail() {
    echo "$name: FAIL: $*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: $0 <build folder>"
for tool in desktop-file-validate appstreamcli file; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (see ./check)"
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
cd "$prefix" || fail "no prefix"

app=org.zuvelo.Zuvelo
for file in bin/zuvelo share/zuvelo/pic/start.png share/zuvelo/sound/BGM.mp3 \
    "share/applications/$app.desktop" "share/metainfo/$app.metainfo.xml" \
    share/man/man6/zuvelo.6.gz share/icons/hicolor/scalable/apps/zuvelo.svg \
    share/doc/zuvelo/copyright share/doc/zuvelo/changelog.gz; do
    [ -s "$file" ] || fail "$file is missing"
done
[ -x bin/zuvelo ] || fail "bin/zuvelo cannot be run"
for size in 32 48 64 128 256; do
    icon=share/icons/hicolor/${size}x${size}/apps/zuvelo.png
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon: $(file -b "$icon")"
done

desktop-file-validate "share/applications/$app.desktop" || fail "the desktop entry does not validate"
grep -qx 'Categories=Game;ArcadeGame;' "share/applications/$app.desktop" ||
    fail "the desktop entry is not in Game;ArcadeGame;"
appstreamcli validate --no-net "share/metainfo/$app.metainfo.xml" >"$prefix/appstream.log" 2>&1 ||
    fail "the AppStream data does not validate: $(cat "$prefix/appstream.log")"
grep -q '@[A-Z_]*@' "share/metainfo/$app.metainfo.xml" && fail "a placeholder was left unfilled"

# The menu starts the program whatever the PATH: a prefix off the standard ones names it in full.
# Each case: the prefix, the folder its files land in (through DESTDIR for the system's own), and
# the Exec line expected.
spaced="$prefix/my games"
execCases=(
    "$prefix||Exec=$prefix/bin/zuvelo"
    "/usr|$prefix/staged|Exec=zuvelo"
    "/usr/local|$prefix/staged|Exec=zuvelo"
    "$spaced||Exec=\"$spaced/bin/zuvelo\""
)
for case in "${execCases[@]}"; do
    IFS='|' read -r where staged expected <<<"$case"
    if [ "$where" != "$prefix" ]; then
        DESTDIR=$staged cmake --install "$1" --prefix "$where" >/dev/null ||
            fail "cmake --install --prefix $where failed"
    fi
    entry=$staged$where/share/applications/$app.desktop
    grep -qxF "$expected" "$entry" || fail "installed to $where, the entry says $(grep Exec= "$entry")"
    desktop-file-validate "$entry" || fail "the desktop entry for $where does not validate"
done

# The command line, answered before any window opens.
out=$(bin/zuvelo --help 2>"$prefix/err") || fail "--help ended with status $?"
[[ $out == "Usage: zuvelo"* && ! -s $prefix/err ]] || fail "--help printed '$out'"
out=$(bin/zuvelo --version 2>"$prefix/err") || fail "--version ended with status $?"
[[ $out =~ ^zuvelo\ [0-9]+\.[0-9]+\.[0-9]+$ && ! -s $prefix/err ]] || fail "--version printed '$out'"
out=$(bin/zuvelo --no-such-option 2>"$prefix/err")
status=$?
[ "$status" -eq 2 ] || fail "an unknown option ended with status $status, not 2"
[ -z "$out" ] && grep -q '^Usage: zuvelo' "$prefix/err" ||
    fail "an unknown option printed '$out' and '$(cat "$prefix/err")'"
echo "$name: ok"
