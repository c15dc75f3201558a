// The zuvelo page's program: the game over the web kit, telling the page when it has ended so
// that the page can offer another game.
#include "app/entry.h"
#include "platform/web/webImports.h"

int main() {
    const int status = runGame();
    webGameEnded(status);
    return status;
}
