# Shared by the end-to-end scripts (sourced, not a test itself): a scratch working folder with
# the game's pictures and sounds, a virtual X display, and the game started and watched in it.
# The sourcing script sets `name` (for messages) before sourcing, and may list files of its own
# to remove at the end in `temporaries`.

fail() {
    echo "$name: FAIL: $*" >&2
    [ -s "${log:-}" ] && sed "s/^/$name: game said: /" "$log" >&2
    exit 1
}

# Checks the arguments and tools, makes the scratch folder, and runs the calling script again
# inside a virtual display as: script --in-display <zuvelo> [extra...].
# Usage: runInDisplay <script> <zuvelo binary> <source dir> [extra...]
runInDisplay() {
    local script zuvelo source=$3 folder
    script=$(realpath "$1")
    [ -x "$2" ] || fail "no program at $2"
    zuvelo=$(realpath "$2")
    for tool in xvfb-run xdotool xwininfo; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (see ./check)"
    done
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch" ${temporaries:-}' EXIT
    for folder in pic sound; do
        [ -d "$source/$folder" ] && ln -s "$(realpath "$source/$folder")" "$scratch/$folder"
    done
    cd "$scratch" || fail "cannot enter $scratch"
    export SDL_AUDIODRIVER=dummy
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$script" --in-display "$zuvelo" "${@:4}"
}

# Starts the game in the current folder and waits for its window; sets pid, log and windowId.
startGame() {
    log=$PWD/game.log
    "$1" >"$log" 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null' EXIT
    windowId=$(timeout 10 xdotool search --sync --name '^Zuvelo$' 2>/dev/null | head -n 1)
    [ -n "$windowId" ] || fail "no window named Zuvelo appeared within 10 s"
    sleep 0.5  # let it run some frames first
    kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
}

# Waits up to 5 s for the game to end after what was done to it; fails unless its status is 0.
# Usage: expectCleanEnd <what was done>
expectCleanEnd() {
    local status
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the game was still running 5 s after $1"
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "the game ended with status $status after $1, not 0"
}
