#!/bin/sh
# Stands in for zuvelo-replay in the board's tests. It runs through a link named replay-MODE
# (the board gives its replay no environment) and behaves as MODE says; the link's folder holds
# real-replay, a link to the real one, and the marks it leaves. It can only make folders there:
# the board lets a replay write no file.
here=${0%/*}
case "${0##*/replay-}" in
hang) exec sleep 600 ;;
quiet) exec sleep 600 >/dev/null 2>&1 ;;
crash) kill -SEGV $$ ;;
mismatch)
    echo "zuvelo-replay: frame 12: the state differs" >&2
    exit 1
    ;;
two) printf 'score: 7\nscore: 9\n' ;;
none) ;;
size) echo "score: $(wc -c <"$1")" ;;
slow)
    sleep 1
    exec "$here/real-replay" "$1"
    ;;
held)
    # Marks its start, then waits for whatever ends it.
    mkdir "$here/started-$$"
    exec sleep 600
    ;;
held-once)
    if mkdir "$here/held" 2>/dev/null; then
        mkdir "$here/started-$$"
        exec sleep 600
    fi
    exec "$here/real-replay" "$1"
    ;;
spin)
    # Past a CPU limit lower than the board's wall time, which then never runs out first.
    ulimit -St 1
    while :; do :; done
    ;;
starved)
    # Kept from the processor by a busier process beside it on the same one, as on a board
    # with more to do than processors.
    cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
    taskset -c "$cpu" sh -c 'while :; do :; done' &
    exec taskset -c "$cpu" nice -n 19 sh -c 'while :; do :; done'
    ;;
memory)
    # The real replay, given a file too large for the board's memory limit.
    exec "$here/real-replay" "$here/large"
    ;;
paths)
    echo "zuvelo-replay: /dev/stdin: not a recording: /home/board/.pgpass (\"/tmp/x\") differs" >&2
    exit 2
    ;;
inspect)
    # What the board left the replay, said as a reason a test can read.
    environment=$(tr '\0' ' ' </proc/$$/environ)
    # Those open now, but for the shell's own hold on this script (at 10 and above, in dash),
    # and the one that listed them, closed since: tested without a subshell, whose pipe would
    # show among them.
    descriptors=
    for fd in /proc/$$/fd/*; do
        if [ -e "$fd" ] && [ "${fd##*/}" -lt 10 ]; then
            descriptors="$descriptors ${fd##*/}"
        fi
    done
    case "$(readlink /proc/$$/fd/0)" in
    /memfd:*) input=memory ;;
    *) input=other ;;
    esac
    mine=$(readlink /proc/$$/ns/net)
    board=$(readlink /proc/$PPID/ns/net)
    network=own
    [ -z "$board" ] && network=unknown
    [ "$mine" = "$board" ] && network=shared
    echo "zuvelo-replay: environment [${environment% }] descriptors [${descriptors# }]" \
        "input [$input] network [$network]" >&2
    exit 1
    ;;
*) echo "score: 7" ;;
esac
