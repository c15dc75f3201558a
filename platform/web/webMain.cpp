// The zuvelo page's program: the game over the web kit, telling the page when it has ended so
// that the page can offer another game.
#include <sys/stat.h>

#include "app/entry.h"
#include "platform/web/webImports.h"

int main() {
    // emscripten starts programs with a umask of 0777, under which files made with a mode of
    // their own (the table's temporary file) could not be read back: take the usual one.
    umask(S_IWGRP | S_IWOTH);
    const int status = runGame();
    webGameEnded(status);
    return status;
}
