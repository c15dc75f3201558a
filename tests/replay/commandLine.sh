#!/usr/bin/env bash
# The replay programs from the command line: a good recording plays in an empty folder and leaves
# it empty; one of the first version plays with a note that it proves nothing; a damaged or
# missing one is refused by zuvelo --replay and by zuvelo-replay before anything plays, with one
# line on stderr, status 2, and nothing written; zuvelo --record refuses to write over anything.
# Usage: commandLine.sh <zuvelo> <zuvelo-replay> <source dir>
set -uo pipefail
zuvelo=$(realpath "$1")
replayer=$(realpath "$2")
good=$(realpath "$3/tests/fuzz/corpus/recording/title-closed-v2")
firstVersion=$(realpath "$3/tests/fuzz/corpus/recording/title-closed")
scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0

fail() {
    echo "commandLine: FAIL: $*" >&2
    failures=$((failures + 1))
}

# Bytes of a file as one hexadecimal line.
hexOf() {
    od -An -tx1 -v "$1" | tr -d ' \n'
}

size=$(stat -c %s "$good")
cutShort() { head -c $(($1)) "$good"; }
withByteAt() { # offset, byte in hexadecimal
    cutShort "$1"
    printf "\\x$2"
    tail -c +$(($1 + 2)) "$good"
}
byteAt() { od -An -tx1 -j "$1" -N1 "$good" | tr -d ' '; }

# name | how the damaged file is made | what the one line says
cases=(
    "empty|: |empty"
    "text|echo 'score: 12'|not a Zuvelo recording"
    "cut in the header|cutShort 12|cut short"
    "cut mid-way|cutShort size/2|cut short"
    "cut after a frame|cutShort size-11|cut short"
    "last byte missing|cutShort size-1|cut short"
    "another version|withByteAt 8 07|format version 7"
    "an answer changed|withByteAt size-40 \$(printf %02x \$((0x\$(byteAt \$((size - 40))) ^ 1)))|"
    "bytes after the end|cat \"\$good\"; echo more|stray bytes"
    "random bytes|head -c 3000 /dev/urandom|"
)

table=0a00000009000000080000000700000006000000 # 10, 9, 8, 7, 6: not the default table

expectRefused() { # what, file, says, program...
    local what=$1 file=$2 says=$3 status before
    shift 3
    printf "%b" "$(sed "s/../\\\\x&/g" <<<"$table")" >HiScore.dat
    before=$(ls -A | sort | tr '\n' ' ')
    "$@" "$file" >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 2 ] || fail "$what: $* ended with status $status, not 2"
    [ -s out.txt ] && fail "$what: $* said on stdout: $(cat out.txt)"
    [ "$(wc -l <err.txt)" -eq 1 ] || fail "$what: $* said $(wc -l <err.txt) lines on stderr: $(cat err.txt)"
    grep -q -- "$says" err.txt || fail "$what: $* did not say '$says': $(cat err.txt)"
    rm -f out.txt err.txt
    [ "$(ls -A | sort | tr '\n' ' ')" = "$before" ] || fail "$what: $* left $(ls -A)"
    [ "$(hexOf HiScore.dat)" = "$table" ] || fail "$what: $* changed the table to $(hexOf HiScore.dat)"
}

for entry in "${cases[@]}"; do
    IFS='|' read -r name make says <<<"$entry"
    mkdir -p ../damaged
    eval "$make" >../damaged/file 2>/dev/null
    expectRefused "$name" ../damaged/file "$says" "$replayer"
    expectRefused "$name" ../damaged/file "$says" "$zuvelo" --replay
done
expectRefused "no such file" ./nothing-here "cannot be read" "$replayer"
expectRefused "no such file" ./nothing-here "cannot be read" "$zuvelo" --replay
expectRefused "a folder" . "cannot be read" "$replayer"
expectRefused "no folder to record into" ./no/such/folder/game.rec "cannot write" "$zuvelo" --record
expectRefused "recording over the table" ./HiScore.dat "exists" "$zuvelo" --record
rm -f HiScore.dat

# Recording never replaces what is there, nor waits on it: each is refused at once, as it was.
kept=$(mktemp -d)
printf 'a bug report\n' >"$kept/report.zrec"
ln -s report.zrec "$kept/link.zrec"
ln -s nowhere.zrec "$kept/dangling.zrec"
mkfifo "$kept/fifo.zrec"
mkdir "$kept/folder.zrec"
for name in report link dangling fifo folder; do
    before=$(ls -lA "$kept" | sort)
    timeout 20 "$zuvelo" --record "$kept/$name.zrec" >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 2 ] || fail "--record onto $name ended with status $status, not 2"
    [ "$(wc -l <err.txt)" -eq 1 ] && grep -q "exists" err.txt ||
        fail "--record onto $name said: $(cat err.txt)"
    [ "$(ls -lA "$kept" | sort)" = "$before" ] || fail "--record onto $name changed $(ls -lA "$kept")"
    rm -f out.txt err.txt
done
[ "$(cat "$kept/report.zrec")" = "a bug report" ] || fail "the bug report changed"
rm -rf "$kept"

# A recording of the first version plays, saying once that it proves nothing.
"$replayer" "$firstVersion" >out.txt 2>err.txt || fail "zuvelo-replay of version 1 ended with $?"
[ "$(wc -l <err.txt)" -eq 1 ] && grep -q "carries no proof" err.txt ||
    fail "zuvelo-replay of version 1 said: $(cat err.txt)"
rm -f out.txt err.txt

# A good recording plays in an empty folder, says nothing and writes nothing.
"$replayer" "$good" >out.txt 2>err.txt || fail "zuvelo-replay of a good recording ended with $?"
[ -s err.txt ] && fail "zuvelo-replay of a good recording said: $(cat err.txt)"
rm -f out.txt err.txt
[ -z "$(ls -A)" ] || fail "zuvelo-replay of a good recording left $(ls -A)"

"$replayer" >/dev/null 2>err.txt
[ $? -eq 2 ] && grep -q usage err.txt || fail "zuvelo-replay without a file did not show its usage"
rm -f err.txt

[ "$failures" -eq 0 ] || exit 1
echo "commandLine: ok"
