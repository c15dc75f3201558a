#!/usr/bin/env bash
# Every recording of the replay corpus plays back in the headless kit through zuvelo-replay,
# every check of its state matching, to the score tests/replay/corpus/scores.txt lists for it.
# Usage: corpus.sh <zuvelo-replay> <corpus folder>
set -uo pipefail
replayer=$1
corpus=$2
failures=0
played=0

fail() {
    echo "replayCorpus: FAIL: $*" >&2
    failures=$((failures + 1))
}

while read -r file score; do
    [ -n "$file" ] || continue
    out=$("$replayer" "$corpus/$file" 2>&1)
    status=$?
    [ "$status" -eq 0 ] || fail "$file: zuvelo-replay ended with $status: $out"
    [ "$out" = "score: $score" ] || fail "$file: zuvelo-replay said '$out', not 'score: $score'"
    played=$((played + 1))
done <"$corpus/scores.txt"
[ "$played" -gt 0 ] || fail "scores.txt lists no recording"

[ "$failures" -eq 0 ] && echo "replayCorpus: $played recordings replayed to their scores"
exit $((failures > 0))
