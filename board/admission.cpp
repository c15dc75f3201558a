// The admission rules checked when a recording arrives, before any replay: its size, its
// format, its seed, what made it, its timing and its length. The replay itself is the checker's.
#include "board/admission.h"

#include <algorithm>

#ifndef ZUVELO_VERSION
#define ZUVELO_VERSION "unknown"
#endif

namespace board {
namespace {

std::vector<std::string>& acceptedVersions() {
    static std::vector<std::string> versions{ZUVELO_VERSION};
    return versions;
}

// A version is repeated in a refusal only when it reads as one: the header's text is printable,
// but a reason may be shown anywhere.
bool plainVersion(const std::string& version) {
    return std::all_of(version.begin(), version.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '.' || c == '-' || c == '+' || c == '~';
    });
}

std::string versionProblem(const std::string& version) {
    const std::vector<std::string>& accepted = acceptedVersions();
    if (std::find(accepted.begin(), accepted.end(), version) != accepted.end()) {
        return {};
    }
    std::string takes;
    for (const std::string& v : accepted) {
        takes += (takes.empty() ? "" : ", ") + v;
    }
    const std::string named = version.empty()         ? "names no game version"
                              : plainVersion(version) ? "is of game version " + version
                                                      : "names a game version that is none";
    return "the recording " + named + "; the board takes " + takes;
}

// The kit is never repeated: it is any printable text, markup included.
std::string kitProblem(const std::string& kit) {
    std::string takes;
    for (const char* known : gameKits) {
        if (kit == known) {
            return {};
        }
        takes += (takes.empty() ? "" : ", ") + std::string(known);
    }
    return "the recording names a kit the game does not have; the board takes " + takes;
}

// What the recording's header and length say of it, before its timing is looked at.
std::string contentProblem(const gameRow& game, const recordingSummary& facts) {
    if (facts.version < oldestBoardFormatVersion || facts.version > newestBoardFormatVersion) {
        return "a recording of format version " + std::to_string(facts.version) +
               "; the board takes " +
               (oldestBoardFormatVersion == newestBoardFormatVersion
                    ? "version " + std::to_string(newestBoardFormatVersion)
                    : "versions " + std::to_string(oldestBoardFormatVersion) + " to " +
                          std::to_string(newestBoardFormatVersion));
    }
    if (std::string problem = versionProblem(facts.gameVersion); !problem.empty()) {
        return problem;
    }
    if (std::string problem = kitProblem(facts.kit); !problem.empty()) {
        return problem;
    }
    if (!facts.hasRoundSeed || facts.roundSeed != game.seed) {
        return "the round was played on another seed than the board issued for this game";
    }
    if (facts.frames > mostFrames) {
        return "the recording is longer than 10 minutes of frames";
    }
    if (!facts.finished || facts.scores.size() != 1) {
        return "the recording does not hold exactly one finished game";
    }
    if (facts.frames < shortestRoundFrames) {
        return "the recording holds " + std::to_string(facts.frames) +
               " frames; a whole round takes at least " + std::to_string(shortestRoundFrames);
    }
    return {};
}

// The round's frames from its seed on cannot be played faster than frameMs each, and the
// recording must come within latestArrivalMs of the earliest they could have ended.
std::string timingProblem(const gameRow& game, const recordingSummary& facts, std::int64_t nowMs) {
    const int roundFrames = facts.frames - facts.roundFrame + 1;
    const std::int64_t lateMs = nowMs - game.issuedMs - std::int64_t{roundFrames} * frameMs;
    if (lateMs < 0) {
        return "the recording arrived sooner than its " + std::to_string(roundFrames) +
               " frames can be played";
    }
    if (lateMs > latestArrivalMs) {
        return "the recording arrived too late: " + std::to_string(lateMs / 1000) +
               " s after its round could have ended; the board waits " +
               std::to_string(latestArrivalMs / 1000) + " s";
    }
    return {};
}

}  // namespace

void acceptGameVersions(const std::vector<std::string>& others) {
    std::vector<std::string>& versions = acceptedVersions();
    for (const std::string& v : others) {
        if (std::find(versions.begin(), versions.end(), v) == versions.end()) {
            versions.push_back(v);
        }
    }
}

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
    if (std::string problem = contentProblem(game, facts); !problem.empty()) {
        return problem;
    }
    return timingProblem(game, facts, nowMs);
}

}  // namespace board
