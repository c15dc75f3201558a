// The rules a recording must meet before the board replays it (names follow the rule it shares
// with the game, rules/playerName.h). Each refusal is one line that the player reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/store.h"

namespace board {

// A game must be named within its lifetime; its round must begin soon after the issue and its
// recording come soon after the round could have ended, so that a seed cannot be practised.
constexpr std::int64_t gameLifetimeMs = 15 * 60 * 1000;
constexpr std::int64_t latestArrivalMs = 60 * 1000;
constexpr std::size_t largestRecordingBytes = 256 * 1024;
constexpr int frameMs = 16;  // a frame cannot be played faster than this
constexpr int mostFrames = 10 * 60 * 1000 / frameMs;
// The recording formats the board takes: from the first that holds the round's own seed on.
constexpr int oldestBoardFormatVersion = 3;
constexpr int newestBoardFormatVersion = 3;
// The fewest frames a finished round takes: the title's, until a shot fired in its first frame
// lands on the start button in its 31st (aim/bullet.h's landAge is 30), and the game scene's
// (scenes/gameHud.h's gameStartTimer down to 0: the lead-in, the count-down and 50 s of play).
constexpr int titleLeastFrames = 31;
constexpr int gameSceneFrames = 3241;
constexpr int shortestRoundFrames = titleLeastFrames + gameSceneFrames;
// The kits the game has; a recording names the one that made it.
constexpr const char* gameKits[] = {"sdl", "headless", "web"};

// What a recording's header and end say of it.
struct recordingSummary {
    int version = 0;
    std::uint32_t seed = 0;  // the start-up seed: a board game's round plays on roundSeed
    int frames = 0;
    bool finished = false;
    std::string gameVersion;
    std::string kit;
    std::vector<int> scores;  // one per finished game
    // The world board's seed the round was reseeded with as it began (format 3), and the frame,
    // counted from 1, in which it came: the round's first. None: the round played seed.
    bool hasRoundSeed = false;
    std::uint32_t roundSeed = 0;
    int roundFrame = 0;
};

// Reads the summary through the journal's own reader; false with error set when the file is
// not a whole, well-formed recording.
bool summarize(std::string_view recording, recordingSummary& summary, std::string& error);

// The game versions whose recordings the board takes besides its own (--accept-version). Set
// once at start-up, before any request is served.
void acceptGameVersions(const std::vector<std::string>& others);

// Empty when the recording may be replayed for this game, arriving now; else why not. The
// game must be waiting for its recording.
std::string arrivalProblem(const gameRow& game, std::string_view recording, std::int64_t nowMs);

}  // namespace board
