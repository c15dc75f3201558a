// The zuvelo page's program: the game over the web kit, recording itself or replaying a recording
// as the page asks, and telling the page when it has ended so that the page can offer another.
// The page's colour-marks switch reaches it as --colour-marks at the start and through
// zuveloShowColourMarks while it runs; its shade button reads the shots' shade.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "aim/aim.h"
#include "app/entry.h"
#include "app/journalStart.h"
#include "objects/colourMarks.h"
#include "platform/journal/journal.h"
#include "platform/web/webImports.h"

extern "C" EMSCRIPTEN_KEEPALIVE void zuveloShowColourMarks(int on) {
    showColourMarks(on != 0);
}

// For the page's shade button: 1 light, 2 dark, 0 when no aim is up.
extern "C" EMSCRIPTEN_KEEPALIVE int zuveloShotShade() {
    return shotShadeShown();
}

namespace {

// The page gives "--record FILE" or "--replay FILE" (in the program's own file system), or
// neither for a game that keeps no recording, and --colour-marks when the switch is on. A game
// for the world board comes with "--board": the page asks the board for the round's seed when
// the player starts the round (webRoundSeed).
bool given(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) {
            return true;
        }
    }
    return false;
}

const char* pathAfter(int argc, char** argv, const char* option) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) {
            return argv[i + 1];
        }
    }
    return nullptr;
}

int runPageGame(int argc, char** argv) {
    const int status = startJournal("zuvelo", pathAfter(argc, argv, "--record"),
                                    pathAfter(argc, argv, "--replay"));
    if (status >= 0) {
        return status;
    }
    const bool forBoard = given(argc, argv, "--board");
    if (forBoard) {
        journal::setRoundSeedSource([] {
            const double answer = webRoundSeed();
            if (answer == -2) {
                return journal::roundSeedAnswer{journal::roundSeedState::pending};
            }
            if (!(answer >= 0 && answer <= 4294967295.0)) {  // NaN too: no seed the page gives
                return journal::roundSeedAnswer{};
            }
            return journal::roundSeedAnswer{journal::roundSeedState::seed,
                                            static_cast<std::uint32_t>(answer)};
        });
    }
    // A board takes a recording of exactly one game: it ends with that game, and the program
    // with its results, so that the page can offer to send it.
    const int ran = forBoard ? runGame(
                                   static_cast<unsigned>(std::time(nullptr)),
                                   [] {
                                       journal::stop();
                                       webRoundRecorded();
                                   },
                                   true)
                             : runGame();
    // No atexit handler runs in a page: the recording's end is written here, before the page
    // reads the file.
    journal::stop();
    return ran;
}

}  // namespace

int main(int argc, char** argv) {
    if (given(argc, argv, "--colour-marks")) {
        showColourMarks(true);
    }
    // emscripten starts programs with a umask of 0777, under which files made with a mode of
    // their own (the table's temporary file) could not be read back: take the usual one.
    umask(S_IWGRP | S_IWOTH);
    const int status = runPageGame(argc, argv);
    webGameEnded(status);
    return status;
}
