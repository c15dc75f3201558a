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
