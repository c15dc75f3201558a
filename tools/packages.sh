# Installs the named Debian packages that are not installed yet; sourced by ./play and ./check.
# Uses sudo when not root; does nothing (and needs no network) when all are present.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# What building and running the game needs.
GAME_PACKAGES=(
    g++ cmake make pkg-config            # the compiler and build
    libsdl2-dev libx11-dev               # window, drawing, input, timer; the X server asked
    libsdl2-mixer-dev libfluidsynth3     # sound effects, MP3 and MIDI music
    libsdl2-ttf-dev                      # text
    libpng-dev zlib1g-dev                # PNG pictures
    libfontconfig-dev fonts-dejavu-core  # the default sans-serif face
    fonts-open-sans                      # the light face of the game's text
    timgm6mb-soundfont                   # the small General MIDI soundfont for the music
    libcurl4-openssl-dev nlohmann-json3-dev  # the game's requests to a world board, in JSON
    libcli11-dev                         # the command line's options (header-only)
)

# What building the world board (zuvelo-board, built beside the game) needs: HTTP, JSON, its
# two stores and the comparison of names.
BOARD_PACKAGES=(
    libmicrohttpd-dev nlohmann-json3-dev   # the server and its answers
    libcpp-httplib-dev                     # the board tests' HTTP client
    libsqlite3-dev libpqxx-dev             # SQLite, the default store; PostgreSQL's client
    libicu-dev libssl-dev                  # names compared as they look; tokens hashed
    libcli11-dev                           # the command line's options and commands
)

# What building the page (tools/build-web) needs: the compiler, the synthesizer and soundfont
# that render the MIDI pieces, the OGG encoder, and the face the page ships.
WEB_PACKAGES=(
    emscripten cmake make                   # the compiler (with Debian's node modules) and build
    fluidsynth timgm6mb-soundfont           # the MIDI pieces rendered at build time
    vorbis-tools lame sox                   # every sound to OGG Vorbis (the title's from MP3),
                                            # measured back at 44.1 kHz (sound-levels.py --web)
    fonts-open-sans python3-fonttools       # the desktop's light face, cut to what is drawn
    python3                                 # the plain server of ./play --web
)
