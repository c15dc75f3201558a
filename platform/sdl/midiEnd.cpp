// Reads where a MIDI file's last note ends (its tempo map applied) and ends the piece there by
// the mixer's clock, so that the game's next piece follows within a second.
#include "platform/sdl/midiEnd.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <map>

namespace {

constexpr std::size_t largestMidi = 1 << 20;    // the game's pieces are a few kilobytes
constexpr int releaseMs = 300;                  // the last note's fade after its note-off
constexpr std::uint32_t defaultTempo = 500000;  // microseconds per quarter note

struct reader {
    const std::string& bytes;
    std::size_t pos;
    std::size_t end;

    bool left(std::size_t n) const { return end - pos >= n; }
    int byte() { return pos < end ? static_cast<std::uint8_t>(bytes[pos++]) : -1; }
    std::uint32_t bigEndian(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            v = v << 8 | static_cast<std::uint8_t>(bytes[pos++]);
        }
        return v;
    }
    // A variable-length number: at most four bytes of seven bits; -1 when cut off.
    long long varLength() {
        long long v = 0;
        for (int i = 0; i < 4; ++i) {
            const int b = byte();
            if (b < 0) {
                return -1;
            }
            v = v << 7 | (b & 0x7F);
            if (b < 0x80) {
                return v;
            }
        }
        return -1;
    }
};

struct trackScan {
    long long lastNoteEnd = -1;  // tick of the last note-off (or note-on, if never ended)
    long long trackEnd = 0;
    std::map<long long, std::uint32_t> tempos;  // tick -> microseconds per quarter
};

bool skip(reader& r, long long n) {
    if (n < 0 || !r.left(static_cast<std::size_t>(n))) {
        return false;
    }
    r.pos += static_cast<std::size_t>(n);
    return true;
}

// One meta or system-exclusive event after its status byte; false when cut off.
bool scanMetaOrSysEx(reader& r, int status, long long tick, trackScan& scan) {
    const int type = status == 0xFF ? r.byte() : 0;
    const long long length = r.varLength();
    if (type < 0 || length < 0 || !r.left(static_cast<std::size_t>(length))) {
        return false;
    }
    if (type == 0x51 && length == 3) {
        scan.tempos[tick] = std::max<std::uint32_t>(1, r.bigEndian(3));
        return true;
    }
    return skip(r, length);
}

// The events of one track chunk, running status included; false when they are cut off.
bool scanTrack(reader& r, trackScan& scan) {
    long long tick = 0;
    int running = -1;
    int open = 0;  // notes started and not yet ended
    while (r.pos < r.end) {
        const long long delta = r.varLength();
        if (delta < 0) {
            return false;
        }
        tick += delta;
        int status = r.byte();
        if (status < 0) {
            return false;
        }
        if (status == 0xFF || status == 0xF0 || status == 0xF7) {
            if (!scanMetaOrSysEx(r, status, tick, scan)) {
                return false;
            }
            continue;
        }
        if (status < 0x80) {  // running status: this byte is the first data byte
            if (running < 0) {
                return false;
            }
            --r.pos;
            status = running;
        }
        running = status;
        const int kind = status & 0xF0;
        const int first = r.byte();
        const int second = (kind == 0xC0 || kind == 0xD0) ? 0 : r.byte();
        if (first < 0 || second < 0) {
            return false;
        }
        if (kind == 0x80 || kind == 0x90) {
            scan.lastNoteEnd = std::max(scan.lastNoteEnd, tick);
            open += kind == 0x90 && second > 0 ? 1 : (open > 0 ? -1 : 0);
        }
    }
    // A note never ended sounds to the end of its track.
    if (open > 0) {
        scan.lastNoteEnd = std::max(scan.lastNoteEnd, tick);
    }
    scan.trackEnd = std::max(scan.trackEnd, tick);
    return true;
}

double ticksToSeconds(long long ticks, int division,
                      const std::map<long long, std::uint32_t>& tempos) {
    if (division & 0x8000) {  // frames per second and ticks per frame: no tempo
        const int fps = -static_cast<std::int8_t>(division >> 8);
        const int perFrame = division & 0xFF;
        return fps > 0 && perFrame > 0 ? double(ticks) / (fps * perFrame) : -1.0;
    }
    if (division == 0) {
        return -1.0;
    }
    double seconds = 0;
    long long at = 0;
    std::uint32_t tempo = defaultTempo;
    for (const auto& [tick, next] : tempos) {
        if (tick >= ticks) {
            break;
        }
        seconds += double(tick - at) * tempo / division / 1e6;
        at = tick;
        tempo = next;
    }
    return seconds + double(ticks - at) * tempo / division / 1e6;
}

// The file's bytes when it is a MIDI file of a sensible size; "" otherwise. The title's MP3
// starts again every minute: only its first four bytes are read.
std::string readMidi(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(4, '\0');
    if (!in.read(bytes.data(), 4) || bytes != "MThd") {
        return "";
    }
    bytes.resize(largestMidi + 1);
    in.read(bytes.data() + 4, static_cast<std::streamsize>(largestMidi + 1 - 4));
    bytes.resize(4 + static_cast<std::size_t>(in.gcount()));
    return bytes.size() <= largestMidi ? bytes : "";
}

struct pieceClock {
    std::atomic<long long> framesMixed{0};
    int rate = 44100;
    int frameBytes = 4;
    long long startFrame = 0;
    long long endFrame = -1;  // where the current piece's last note ends; -1: none known
    bool fading = false;
};

pieceClock& mixClock() {
    static pieceClock c;
    return c;
}

// Runs on the audio thread once per mixed buffer.
void countFrames(int /*channel*/, void* /*stream*/, int bytes, void* /*unused*/) {
    mixClock().framesMixed.fetch_add(bytes / mixClock().frameBytes, std::memory_order_relaxed);
}

}  // namespace

namespace sdlkit {

double midiLastNoteSeconds(const std::string& bytes) {
    reader r{bytes, 4, bytes.size()};
    if (!r.left(10) || bytes.compare(0, 4, "MThd") != 0) {
        return -1.0;
    }
    const std::uint32_t headerLength = r.bigEndian(4);
    if (headerLength < 6 || !r.left(headerLength)) {
        return -1.0;
    }
    r.pos = 12;
    const int division = static_cast<int>(r.bigEndian(2));
    r.pos = 8 + headerLength;
    trackScan scan;
    while (r.left(8)) {
        const bool isTrack = bytes.compare(r.pos, 4, "MTrk") == 0;
        r.pos += 4;
        const std::uint32_t length = r.bigEndian(4);
        if (!r.left(length)) {
            return -1.0;
        }
        reader track{bytes, r.pos, r.pos + length};
        if (isTrack && !scanTrack(track, scan)) {
            return -1.0;
        }
        r.pos += length;
    }
    const long long last = scan.lastNoteEnd >= 0 ? scan.lastNoteEnd : scan.trackEnd;
    // One tick of a division of 1 at the slowest tempo is 16.8 s: long deltas add up to an end
    // whose count of mixed frames no long long holds.
    return std::min(ticksToSeconds(last, division, scan.tempos), sdlkit::longestPieceSeconds);
}

void startPieceClock() {
    mixClock().framesMixed.store(0);
    mixClock().endFrame = -1;
    int channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&mixClock().rate, &format, &channels) != 0) {
        mixClock().frameBytes =
            std::max(1, channels * static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8);
        Mix_RegisterEffect(MIX_CHANNEL_POST, countFrames, nullptr, nullptr);
    }
}

void pieceStarted(const std::string& path) {
    pieceClock& c = mixClock();
    c.startFrame = c.framesMixed.load(std::memory_order_relaxed);
    c.endFrame = -1;
    c.fading = false;
    const double seconds = midiLastNoteSeconds(readMidi(path));
    if (seconds >= 0) {
        c.endFrame = c.startFrame + static_cast<long long>(seconds * c.rate);
    }
}

void endPieceAfterItsLastNote() {
    pieceClock& c = mixClock();
    if (c.endFrame < 0 || c.fading || c.framesMixed.load(std::memory_order_relaxed) < c.endFrame) {
        return;
    }
    c.fading = true;
    if (Mix_PlayingMusic() != 0 && Mix_FadeOutMusic(releaseMs) == 0) {
        Mix_HaltMusic();  // a piece that cannot fade ends at once
    }
}

double pieceSecondsMixed() {
    const pieceClock& c = mixClock();
    return double(c.framesMixed.load(std::memory_order_relaxed) - c.startFrame) / c.rate;
}

}  // namespace sdlkit
