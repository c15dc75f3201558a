// The rules a recording must meet before the board replays it, and the rule for names. Each
// refusal is one line that the player reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/store.h"

namespace board {

constexpr std::int64_t gameLifetimeMs = 15 * 60 * 1000;
constexpr std::size_t largestRecordingBytes = 256 * 1024;
constexpr int frameMs = 16;  // a frame cannot be played faster than this
constexpr int mostFrames = 10 * 60 * 1000 / frameMs;
constexpr int boardFormatVersion = 2;
constexpr std::size_t longestName = 20;

// What a recording's header and end say of it.
struct recordingSummary {
    int version = 0;
    std::uint32_t seed = 0;
    int frames = 0;
    bool finished = false;
    std::string gameVersion;
    std::string kit;
    std::vector<int> scores;  // one per finished game
};

// Reads the summary through the journal's own reader; false with error set when the file is
// not a whole, well-formed recording.
bool summarize(std::string_view recording, recordingSummary& summary, std::string& error);

// Empty when the name can stand on the board: 1 to 20 printable characters of valid UTF-8,
// none of them a control, format, separator or private-use character; else why not.
std::string nameProblem(std::string_view name);

// Empty when the recording may be replayed for this game, arriving now; else why not. The
// game must be waiting for its recording.
std::string arrivalProblem(const gameRow& game, std::string_view recording, std::int64_t nowMs);

}  // namespace board
