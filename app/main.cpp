// The zuvelo program: the command line, a recording or replay to start, the choice of its
// folders, then the game over the SDL kit.
#include "app/entry.h"
#include "app/journalStart.h"
#include "app/options.h"
#include "app/startFolders.h"
#include "objects/colourMarks.h"

// A build that does not say where it is looks in no source folder.
#ifndef ZUVELO_SOURCE_DIR
#define ZUVELO_SOURCE_DIR ""
#define ZUVELO_BUILD_DIR ""
#endif

namespace {

const char* givenFile(const std::string& file) {
    return file.empty() ? nullptr : file.c_str();
}

}  // namespace

int main(int argc, char** argv) {
    commandLine line;
    if (const int status = answerCommandLine(argc, argv, line); status >= 0) {
        return status;
    }
    // A damaged recording is refused before anything else happens.
    if (const int status =
            startJournal("zuvelo", givenFile(line.recordFile), givenFile(line.replayFile));
        status >= 0) {
        return status;
    }
    showColourMarks(line.colourMarks);
    settleStartFolders(chooseStartFolders(readStartInputs(ZUVELO_SOURCE_DIR, ZUVELO_BUILD_DIR)));
    return runGame();
}
