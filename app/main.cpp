// The zuvelo program: the game over the SDL kit, played as usual, recorded or replayed.
#include <cstdio>
#include <cstring>

#include "app/entry.h"
#include "app/journalStart.h"

namespace {

constexpr const char* usage =
    "usage: zuvelo [--record FILE | --replay FILE]\n"
    "  --record FILE  play as usual and write the game to FILE\n"
    "  --replay FILE  play back the game recorded in FILE\n";

}  // namespace

int main(int argc, char** argv) {
    const char* recordPath = nullptr;
    const char* replayPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool takesFile = i + 1 < argc;
        if (takesFile && std::strcmp(argv[i], "--record") == 0) {
            recordPath = argv[++i];
        } else if (takesFile && std::strcmp(argv[i], "--replay") == 0) {
            replayPath = argv[++i];
        } else {
            std::fprintf(stderr, "zuvelo: unknown option '%s'\n%s", argv[i], usage);
            return 2;
        }
    }
    const int status = startJournal("zuvelo", recordPath, replayPath);
    return status >= 0 ? status : runGame();
}
