// The zuvelo program: the command line, a board game, a recording or replay to start, the choice
// of its folders, then the game over the SDL kit.
#include <cstdlib>
#include <ctime>

#include "app/entry.h"
#include "app/journalStart.h"
#include "app/online/boardGame.h"
#include "app/options.h"
#include "app/startFolders.h"
#include "objects/colourMarks.h"
#include "platform/journal/journal.h"

// A build that does not say where it is looks in no source folder.
#ifndef ZUVELO_SOURCE_DIR
#define ZUVELO_SOURCE_DIR ""
#define ZUVELO_BUILD_DIR ""
#endif

namespace {

const char* givenFile(const std::string& file) {
    return file.empty() ? nullptr : file.c_str();
}

// The board game of this run, if any. Its verdict is waited for however the program ends, by
// Escape or by a closed window (which ends the program from inside the scene).
std::unique_ptr<boardGame> board;

void finishBoardGame() {
    if (board) {
        board->finish();
    }
}

}  // namespace

int main(int argc, char** argv) {
    commandLine line;
    if (const int status = answerCommandLine(argc, argv, line); status >= 0) {
        return status;
    }
    const startInputs inputs = readStartInputs(ZUVELO_SOURCE_DIR, ZUVELO_BUILD_DIR);
    if (!line.boardUrl.empty()) {
        board = boardGame::start(http::makeClient(), line.boardUrl, line.playerName,
                                 playersDataFolder(inputs));
        if (board) {
            line.recordFile = board->recordingPath();
            std::atexit(finishBoardGame);
        }
    }
    // A damaged recording is refused before anything else happens.
    if (const int status =
            startJournal("zuvelo", givenFile(line.recordFile), givenFile(line.replayFile));
        status >= 0) {
        return status;
    }
    showColourMarks(line.colourMarks);
    settleStartFolders(chooseStartFolders(inputs));
    if (!board) {
        return runGame();
    }
    // The program starts on a seed of its own; the board's seed reaches the round as it begins.
    journal::setRoundSeedSource([] {
        return journal::roundSeedAnswer{journal::roundSeedState::seed, board->seed()};
    });
    return runGame(static_cast<unsigned>(std::time(nullptr)), [] { board->gameOver(); });
}
