// The zuvelo page's program: the game over the web kit, recording itself or replaying a recording
// as the page asks, and telling the page when it has ended so that the page can offer another.
#include <sys/stat.h>

#include <cstring>

#include "app/entry.h"
#include "app/journalStart.h"
#include "platform/journal/journal.h"
#include "platform/web/webImports.h"

namespace {

// The page gives "--record FILE" or "--replay FILE" (in the program's own file system), or
// nothing for a game that keeps no recording.
const char* pathAfter(int argc, char** argv, const char* option) {
    return argc == 3 && std::strcmp(argv[1], option) == 0 ? argv[2] : nullptr;
}

int runPageGame(int argc, char** argv) {
    const int status = startJournal("zuvelo", pathAfter(argc, argv, "--record"),
                                    pathAfter(argc, argv, "--replay"));
    if (status >= 0) {
        return status;
    }
    const int ran = runGame();
    // No atexit handler runs in a page: the recording's end is written here, before the page
    // reads the file.
    journal::stop();
    return ran;
}

}  // namespace

int main(int argc, char** argv) {
    // emscripten starts programs with a umask of 0777, under which files made with a mode of
    // their own (the table's temporary file) could not be read back: take the usual one.
    umask(S_IWGRP | S_IWOTH);
    const int status = runPageGame(argc, argv);
    webGameEnded(status);
    return status;
}
