// The zuvelo page's program: the game over the web kit, telling the page when it has ended so
// that the page can offer another game. The page's colour-marks switch reaches it as
// --colour-marks at the start and through zuveloShowColourMarks while it runs; its shade
// button reads the shots' shade.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstring>

#include "aim/aim.h"
#include "app/entry.h"
#include "objects/colourMarks.h"
#include "platform/web/webImports.h"

extern "C" EMSCRIPTEN_KEEPALIVE void zuveloShowColourMarks(int on) {
    showColourMarks(on != 0);
}

// For the page's shade button: 1 light, 2 dark, 0 when no aim is up.
extern "C" EMSCRIPTEN_KEEPALIVE int zuveloShotShade() {
    return shotShadeShown();
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--colour-marks") == 0) {
            showColourMarks(true);
        }
    }
    // emscripten starts programs with a umask of 0777, under which files made with a mode of
    // their own (the table's temporary file) could not be read back: take the usual one.
    umask(S_IWGRP | S_IWOTH);
    const int status = runGame();
    webGameEnded(status);
    return status;
}
