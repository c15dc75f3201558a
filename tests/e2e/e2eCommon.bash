# Shared by the end-to-end scripts (sourced, not a test itself): a scratch working folder with
# copies of the game's pictures and sounds, a virtual X display, the game started in it and
# driven by real clicks and keys, and checks on what its window shows and its sound card hears.
#
# A script sets `name`, sources this file, defines `inDisplay` (run inside the display, in the
# working folder, with $zuvelo and $closeRequest set) and ends with `e2eMain "$@"`.
# Points are written x,y; the values below are read by the sourcing scripts.
# shellcheck disable=SC2034,SC2054,SC2154

titleBackground=240,240,100
fieldColor=120,170,240
barColor=230,230,230
panelColor=20,210,210

# Points where each scene shows its own colour whatever moves: away from the logo, the start
# picture, the text of the panel, the count-down pictures and the places the scripts click.
titlePoints=(100,100 700,400 60,520 750,540)
barPoints=(100,60 550,30)
panelPoints=(760,250 700,300)
fieldPoints=(30,140 650,140 30,570 650,570 200,570 450,140) # targets cross these now and then
scorePoints=(60,300 100,380 470,360)                         # scoreScr.png shows there

startPicture=400,450 # centre of the start picture
controlPoint=710,35  # inside the score scene's control, the top-right 180 x 70
controlProbe=650,50  # a point of the control where its two pictures differ

defaultTable=(1e 00 00 00 19 00 00 00 14 00 00 00 0f 00 00 00 0a 00 00 00)

fail() {
    echo "$name: FAIL: $*" >&2
    if [ -s "${shot:-}" ] && [ -n "${E2E_FAILURE_DIR:-}" ]; then
        convert "$shot" "$E2E_FAILURE_DIR/e2e-$name-failure.png" 2>/dev/null &&
            echo "$name: the last screenshot is $E2E_FAILURE_DIR/e2e-$name-failure.png" >&2
    fi
    [ -s "${log:-}" ] && sed "s/^/$name: game said: /" "$log" >&2
    exit 1
}

# The script's entry: outside the display it sets up and re-runs itself inside one.
e2eMain() {
    if [ "${1:-}" = --in-display ]; then
        zuvelo=$2
        closeRequest=$3
        shot=$scratch/shot.ppm
        inDisplay
        echo "$name: ok"
        exit 0
    fi
    [ $# -eq 3 ] || {
        echo "usage: $0 <zuvelo binary> <source dir holding pic/ and sound/> <closeRequest>" >&2
        exit 2
    }
    runInDisplay "$0" "$@"
}

# Checks the arguments and tools, makes the scratch folder (the working folder "work" with copies
# of pic/ and sound/, the disk sound output beside it) and runs the script again inside a virtual
# display. The display takes any client, so a test may run the game as another user.
# Usage: runInDisplay <script> <zuvelo binary> <source dir> <closeRequest helper>
runInDisplay() {
    local script zuvelo source helper folder
    [ -x "$2" ] || fail "no program at $2"
    [ -x "$4" ] || fail "no close-request helper at $4"
    script=$(realpath "$1")
    zuvelo=$(realpath "$2")
    source=$(realpath "$3")
    helper=$(realpath "$4")
    for tool in xvfb-run xdotool xwininfo import convert; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (see ./check)"
    done
    export E2E_FAILURE_DIR=$PWD
    scratch=$(mktemp -d)
    export scratch
    trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
    mkdir "$scratch/work"
    for folder in pic sound; do
        [ -d "$source/$folder" ] && cp -r "$source/$folder" "$scratch/work/$folder"
    done
    cd "$scratch/work" || fail "cannot enter $scratch/work"
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$scratch/sound.raw
    xvfb-run -a -s "-ac -screen 0 1024x768x24" \
        bash "$script" --in-display "$zuvelo" "$helper"
}

# Starts the game in the current folder and waits for its window; sets pid, log and windowId.
# Words in the array `launcher`, if set, go before the program (to run it as another user).
startGame() {
    log=$scratch/game.log
    ${launcher[@]+"${launcher[@]}"} "$zuvelo" >"$log" 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null' EXIT
    windowId=$(timeout 10 xdotool search --sync --name '^Zuvelo$' 2>/dev/null | head -n 1)
    [ -n "$windowId" ] || fail "no window named Zuvelo appeared within 10 s"
    kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
}

# Moves the real mouse to a point of the window and clicks the left button there.
# Usage: shoot <x,y>
shoot() {
    xdotool mousemove --window "$windowId" "${1%,*}" "${1#*,}" click 1
}

pressEscape() {
    xdotool key --window "$windowId" Escape
}

sendCloseRequest() {
    "$closeRequest" "$windowId" || fail "could not send the close request"
}

# What the window shows now, as a binary 8-bit PPM in $shot.
screenshot() {
    import -window "$windowId" -depth 8 "ppm:$shot" 2>/dev/null ||
        fail "no screenshot of the window"
    shotHeader=$(head -n 3 "$shot" | wc -c)
    shotWidth=$(head -n 2 "$shot" | tail -n 1 | cut -d' ' -f1)
}

# The colour of a point of the last screenshot, as r,g,b.
# Usage: colourAt <x,y>
colourAt() {
    local x=${1%,*} y=${1#*,}
    od -An -tu1 -v -j $((shotHeader + (y * shotWidth + x) * 3)) -N3 "$shot" |
        awk '{print $1 "," $2 "," $3}'
}

# The colour of a pixel of a picture file, as r,g,b; fails unless the pixel is opaque.
# Usage: pictureColour <file> <x,y>
pictureColour() {
    local rgba
    rgba=$(convert "$1[1x1+${2%,*}+${2#*,}]" -depth 8 -alpha on txt:- 2>/dev/null |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3,\4/p')
    [ -n "$rgba" ] || fail "cannot read a pixel of $1"
    [ "${rgba##*,}" = 255 ] || fail "the pixel $2 of $1 is not opaque: pick another point"
    echo "${rgba%,*}"
}

# Counts the points of the last screenshot that show the colour; lists what they show in `seen`.
# Usage: countColour <r,g,b> <x,y>...
countColour() {
    local want=$1 point colour
    matches=0
    shift
    for point in "$@"; do
        colour=$(colourAt "$point")
        seen+="($point) $colour; "
        [ "$colour" = "$want" ] && matches=$((matches + 1))
    done
}

# The scene checks: each reads the last screenshot and lists what it saw in `seen`.
titleShows() {
    seen="want $titleBackground: "
    countColour "$titleBackground" "${titlePoints[@]}"
    [ "$matches" -eq "${#titlePoints[@]}" ]
}

gameShows() {
    local all=0
    seen="want bar $barColor: "
    countColour "$barColor" "${barPoints[@]}"
    all=$matches
    seen+="want panel $panelColor: "
    countColour "$panelColor" "${panelPoints[@]}"
    all=$((all + matches))
    [ "$all" -eq $((${#barPoints[@]} + ${#panelPoints[@]})) ] || return 1
    seen+="want field $fieldColor at half of: "
    countColour "$fieldColor" "${fieldPoints[@]}"
    [ "$matches" -ge $((${#fieldPoints[@]} / 2)) ]
}

# The score scene's background picture, read once from the working folder's copy (or from
# $picFolder when the game is started elsewhere).
scoreShows() {
    local i
    if [ -z "${scoreColours[*]:-}" ]; then
        for i in "${!scorePoints[@]}"; do
            scoreColours[i]=$(pictureColour "${picFolder:-pic}/scoreScr.png" "${scorePoints[i]}")
        done
    fi
    seen=""
    for i in "${!scorePoints[@]}"; do
        seen+="want ${scoreColours[i]}: "
        countColour "${scoreColours[i]}" "${scorePoints[i]}"
        [ "$matches" -eq 1 ] || return 1
    done
}

# Screenshots every 0.2 s until the check passes; fails after the limit with what was seen.
# Usage: waitFor <what> <seconds> <check>
waitFor() {
    local what=$1 limit=$2 check=$3 started=$SECONDS
    while :; do
        screenshot
        "$check" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $what"
        [ $((SECONDS - started)) -ge "$limit" ] &&
            fail "$what did not show within $limit s; seen: $seen"
        sleep 0.2
    done
}

# Fails unless the last screenshot passes the check.
# Usage: expectScreen <what> <check>
expectScreen() {
    "$2" || fail "$1; seen: $seen"
}

# Bytes of the disk sound output that are not zero: silence is all zero.
soundBytes() {
    tr -d '\000' <"$SDL_DISKAUDIOFILE" 2>/dev/null | wc -c
}

# Waits up to 10 s for the sound output to hold a tenth of a second of non-silent bytes.
expectSoundHeard() {
    local started=$SECONDS
    until [ "$(soundBytes)" -gt 17640 ]; do
        [ $((SECONDS - started)) -ge 10 ] &&
            fail "$1 was not heard: $(soundBytes) non-zero bytes in $SDL_DISKAUDIOFILE"
        sleep 0.2
    done
}

# Writes the bytes given in hexadecimal to the file.
# Usage: writeBytes <file> <byte>...
writeBytes() {
    local file=$1
    shift
    printf '%b' "$(printf '\\x%s' "$@")" >"$file"
}

# The high-score file as hexadecimal bytes on one line.
fileBytes() {
    od -An -tx1 -v "$1" | xargs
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

# Plays from the title into the score scene without a shot in the game (about 52 s).
playToScoreScene() {
    waitFor "the title" 10 titleShows
    shoot "$startPicture"
    waitFor "the game" 10 gameShows
    waitFor "the score scene" 150 scoreShows
}
