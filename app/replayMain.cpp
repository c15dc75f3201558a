// The zuvelo-replay program: plays a recorded game back over the headless kit, with no window
// and no waiting, and says its score; how a recording attached to a bug report is checked.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "app/entry.h"
#include "app/journalStart.h"
#include "app/startFolders.h"
#include "platform/headless/headless.h"

#ifndef ZUVELO_SOURCE_DIR
#define ZUVELO_SOURCE_DIR ""
#define ZUVELO_BUILD_DIR ""
#endif

namespace {

constexpr const char* usage =
    "usage: zuvelo-replay FILE\n"
    "Plays back the game recorded in FILE (made by zuvelo --record FILE) without a window,\n"
    "as fast as it can, and prints \"score: N\" at the end of each game.\n";

// An allocation that fails (under the memory limit a board sets, say) ends the replay with its
// own status and line, which a board tells apart from a crash.
void outOfMemory() {
    constexpr char line[] = "zuvelo-replay: out of memory\n";
    [[maybe_unused]] const ssize_t n = write(2, line, sizeof line - 1);
    _exit(journal::statusOutOfMemory);
}

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(outOfMemory);
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(usage, stderr);
        return statusBadRecording;
    }
    if (const int status = startJournal("zuvelo-replay", nullptr, argv[1]); status >= 0) {
        return status;
    }
    // The pictures and sounds change nothing in a replay, but loading them as the game does
    // makes the same calls of the kit. Their sizes are the recording's answers, so the pictures
    // are only measured, not decoded, and no call is logged: checking a round is then mostly the
    // game's own logic.
    headless::setCheckingOnly(true);
    settleStartFolders(chooseStartFolders(readPlaceInputs(ZUVELO_SOURCE_DIR, ZUVELO_BUILD_DIR)));
    return runGame();
}
