// A scripted player that records one whole round over the headless kit for any seed: it shoots
// the start button, fires at the targets and the item, switches the shade, leaves the score scene
// and ends at the title. What the board's tests and load benchmark send as honest recordings.
// With --round-seed R the start-up seed is N and the round is played on R, as a world board
// gives it when the round begins (after two frames of waiting for it).
// Usage: bot_recorder --seed N [--round-seed R] --out FILE
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/entry.h"
#include "app/journalStart.h"
#include "app/startFolders.h"
#include "platform/headless/headless.h"
#include "platform/journal/journal.h"
#include "scenes/hiScore.h"
#include "tests/replay/roundPlayer.h"

#ifndef ZUVELO_SOURCE_DIR
#define ZUVELO_SOURCE_DIR ""
#define ZUVELO_BUILD_DIR ""
#endif

namespace {

constexpr const char* usage = "usage: bot_recorder --seed N [--round-seed R] --out FILE\n";
// A round takes under 4,000 frames; a bot still going long after cannot start the game (no
// pictures to shoot at) and gives up.
constexpr int mostFrames = 20000;

bool parseSeed(const char* text, unsigned& seed) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFull) {
        return false;
    }
    seed = static_cast<unsigned>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned seed = 0;
    unsigned roundSeed = 0;
    const char* out = nullptr;
    bool seedGiven = false;
    bool roundSeedGiven = false;
    bool wellFormed = argc % 2 == 1;
    for (int i = 1; i + 1 < argc && wellFormed; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0) {
            seedGiven = parseSeed(argv[i + 1], seed);
        } else if (std::strcmp(argv[i], "--round-seed") == 0) {
            roundSeedGiven = wellFormed = parseSeed(argv[i + 1], roundSeed);
        } else if (std::strcmp(argv[i], "--out") == 0) {
            out = argv[i + 1];
        } else {
            wellFormed = false;
        }
    }
    if (argc != (roundSeedGiven ? 7 : 5) || !wellFormed || !seedGiven || !out) {
        std::fputs(usage, stderr);
        return statusBadRecording;
    }
    // The file is named from where the bot was started, before start-up changes folders.
    std::error_code ignored;
    const std::string path = std::filesystem::absolute(out, ignored).string();
    if (const int status = startJournal("bot_recorder", path.c_str(), nullptr); status >= 0) {
        return status;
    }
    settleStartFolders(chooseStartFolders(readStartInputs(ZUVELO_SOURCE_DIR, ZUVELO_BUILD_DIR)));
    // A table of its own in a fresh folder, removed at the end: every round starts from the
    // default table and leaves no file behind, so a seed always makes the same recording.
    char folder[] = "/tmp/zuvelo-bot-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "bot_recorder: cannot make a folder for the table: %s\n",
                     std::strerror(errno));
        return statusBadRecording;
    }
    setHiScorePath(std::string(folder) + "/HiScore.dat");
    headless::reset();
    round_player::roundPlayer player;
    headless::setScript([&player](int frame) {
        return frame < mostFrames ? player.next(frame) : headless::input{.escape = true};
    });
    if (roundSeedGiven) {
        journal::setRoundSeedSource([roundSeed, waits = 2]() mutable {
            return waits-- > 0 ? journal::roundSeedAnswer{journal::roundSeedState::pending}
                               : journal::roundSeedAnswer{journal::roundSeedState::seed, roundSeed};
        });
    }
    const int status = runGame(seed);
    journal::stop();
    std::filesystem::remove_all(folder, ignored);
    if (headless::frameNumber() >= mostFrames) {
        std::fprintf(stderr, "bot_recorder: the round did not end within %d frames\n", mostFrames);
        return 1;
    }
    return status;
}
