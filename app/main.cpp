// The zuvelo program: the command line, the choice of its folders, then the game over the SDL
// kit.
#include "app/entry.h"
#include "app/options.h"
#include "app/startFolders.h"

// A build that does not say where it is looks in no source folder.
#ifndef ZUVELO_SOURCE_DIR
#define ZUVELO_SOURCE_DIR ""
#define ZUVELO_BUILD_DIR ""
#endif

int main(int argc, char** argv) {
    commandLine line;
    if (const int status = answerCommandLine(argc, argv, line); status >= 0) {
        return status;
    }
    settleStartFolders(chooseStartFolders(readStartInputs(ZUVELO_SOURCE_DIR, ZUVELO_BUILD_DIR)));
    return runGame();
}
