// The zuvelo program: the command line, the choice of its folders, then the game over the SDL
// kit.
#include "app/entry.h"
#include "app/options.h"
#include "app/startFolders.h"

int main(int argc, char** argv) {
    commandLine line;
    if (const int status = answerCommandLine(argc, argv, line); status >= 0) {
        return status;
    }
    settleStartFolders(chooseStartFolders(readStartInputs(ZUVELO_SOURCE_DIR, ZUVELO_BUILD_DIR)));
    return runGame();
}
