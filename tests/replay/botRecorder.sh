#!/usr/bin/env bash
# The bot's recordings are honest: for each seed, one whole round whose replay matches every
# check and says the same score; the same seed makes the same bytes; a round given a seed as it
# begins plays that seed whatever the start-up seed; an existing file or a bad command line is
# refused with status 2 and touched not.
# Usage: botRecorder.sh <bot_recorder> <zuvelo-replay>
set -uo pipefail
bot=$(realpath "$1")
replayer=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0
scored=0

fail() {
    echo "botRecorder: FAIL: $*" >&2
    failures=$((failures + 1))
}

seeds=(1 4242 987654321 4294967295)
for seed in "${seeds[@]}"; do
    "$bot" --seed "$seed" --out "round-$seed.zrec" >bot.txt 2>bot-err.txt ||
        fail "seed $seed: the bot ended with $?: $(cat bot-err.txt)"
    [ -s bot-err.txt ] && fail "seed $seed: the bot said on stderr: $(cat bot-err.txt)"
    "$replayer" "round-$seed.zrec" >replay.txt 2>replay-err.txt ||
        fail "seed $seed: the replay ended with $?: $(cat replay-err.txt)"
    [ -s replay-err.txt ] && fail "seed $seed: the replay said on stderr: $(cat replay-err.txt)"
    [ "$(grep -c '^score: ' bot.txt)" -eq 1 ] || fail "seed $seed: the bot said $(cat bot.txt)"
    cmp -s bot.txt replay.txt || fail "seed $seed: recorded $(cat bot.txt), replayed $(cat replay.txt)"
    grep -q '^score: [1-9]' bot.txt && scored=$((scored + 1))
done
[ "$scored" -ge 3 ] || fail "only $scored of ${#seeds[@]} rounds scored"

"$bot" --seed 4242 --out again.zrec >/dev/null 2>&1 || fail "the second round of seed 4242 failed"
cmp -s again.zrec round-4242.zrec || fail "seed 4242 made other bytes the second time"

for start in 1 2; do
    "$bot" --seed "$start" --round-seed 4242 --out "board-$start.zrec" >"board-$start.txt" 2>&1 ||
        fail "start-up seed $start, round seed 4242: the bot ended with $?"
    "$replayer" "board-$start.zrec" >replay.txt 2>&1 ||
        fail "start-up seed $start, round seed 4242: the replay ended with $?: $(cat replay.txt)"
    cmp -s "board-$start.txt" replay.txt ||
        fail "round seed 4242: recorded $(cat "board-$start.txt"), replayed $(cat replay.txt)"
done
cmp -s board-1.txt board-2.txt ||
    fail "round seed 4242 scored $(cat board-1.txt) and $(cat board-2.txt) from two start-up seeds"
cmp -s board-1.zrec board-2.zrec && fail "the start-up seed is not in the recording"

cp round-1.zrec before.zrec
for args in "--seed 2 --out round-1.zrec" "--seed -1 --out x.zrec" "--seed 12ab --out x.zrec" \
    "--seed 4294967296 --out x.zrec" "--out x.zrec" "--seed 1" "--seed 1 --out x.zrec extra" \
    "--seed 1 --round-seed x --out x.zrec" "--round-seed 1 --out x.zrec"; do
    # shellcheck disable=SC2086
    "$bot" $args >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 2 ] || fail "bot_recorder $args ended with $status, not 2"
    [ "$(wc -l <err.txt)" -eq 1 ] || fail "bot_recorder $args said: $(cat err.txt)"
    [ -e x.zrec ] && fail "bot_recorder $args made x.zrec" && rm -f x.zrec
done
cmp -s before.zrec round-1.zrec || fail "an existing file was changed"

[ "$failures" -eq 0 ] && echo "botRecorder: all passed"
exit $((failures > 0))
