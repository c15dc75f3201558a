// The admission rules checked when a recording arrives, before any replay: its size, its
// format, its seed, its timing and its length. The replay itself is the checker's.
#include "board/admission.h"

namespace board {

std::string arrivalProblem(const gameRow& game, std::string_view recording, std::int64_t nowMs) {
    if (recording.size() > largestRecordingBytes) {
        return "the recording is larger than " + std::to_string(largestRecordingBytes / 1024) +
               " KB";
    }
    if (nowMs > game.expiresMs) {
        return "the game expired " + std::to_string((nowMs - game.expiresMs) / 1000) +
               " s before its recording arrived";
    }
    recordingSummary facts;
    std::string error;
    if (!summarize(recording, facts, error)) {
        return "not a whole recording: " + error;
    }
    if (facts.version != boardFormatVersion) {
        return "a recording of format version " + std::to_string(facts.version) +
               "; the board takes version " + std::to_string(boardFormatVersion);
    }
    if (facts.seed != game.seed) {
        return "the recording is of another seed than the board issued for this game";
    }
    if (facts.frames > mostFrames) {
        return "the recording is longer than 10 minutes of frames";
    }
    if (!facts.finished || facts.scores.size() != 1) {
        return "the recording does not hold exactly one finished game";
    }
    const std::int64_t playMs = static_cast<std::int64_t>(facts.frames) * frameMs;
    if (nowMs - game.issuedMs < playMs) {
        return "the recording arrived sooner than its " + std::to_string(facts.frames) +
               " frames can be played";
    }
    return {};
}

}  // namespace board
