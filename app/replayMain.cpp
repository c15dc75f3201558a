// The zuvelo-replay program: plays a recorded game back over the headless kit, with no window
// and no waiting, and says its score; how a recording attached to a bug report is checked.
#include <cstdio>
#include <cstring>

#include "app/entry.h"
#include "app/journalStart.h"

namespace {

constexpr const char* usage =
    "usage: zuvelo-replay FILE\n"
    "Plays back the game recorded in FILE (made by zuvelo --record FILE) without a window,\n"
    "as fast as it can, and prints \"score: N\" at the end of each game.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(usage, stderr);
        return statusBadRecording;
    }
    const int status = startJournal("zuvelo-replay", nullptr, argv[1]);
    return status >= 0 ? status : runGame();
}
