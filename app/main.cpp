// The zuvelo program: the game over the SDL kit.
#include "app/entry.h"

int main() {
    return runGame();
}
