// The rules a recording must meet before the board replays it (names follow the rule it shares
// with the game, rules/playerName.h). Each refusal is one line that the player reads.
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

// Empty when the recording may be replayed for this game, arriving now; else why not. The
// game must be waiting for its recording.
std::string arrivalProblem(const gameRow& game, std::string_view recording, std::int64_t nowMs);

}  // namespace board
