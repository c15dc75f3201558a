// Start-up, the scene loop over the scene table, and the last look at the window.
#include "app/entry.h"

#include <cstdlib>
#include <ctime>

#include "app/common.h"
#include "app/frame.h"
#include "platform/platform.h"
#include "scenes/scenes.h"

int runGame() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    sceneNo = sceneTitle;

    SetWindowCaption("Zuvelo");
    ChangeWindowMode(1);
    SetScreenSize(screenWidth, screenHeight, 32, 60);
    if (PlatformInit() == -1) {
        return -1;
    }
    SetCursorVisible(0);
    loadCommonResources();

    void (*const scr[3])() = {titleScene, gameScene, scoreScene};
    while (sceneNo != sceneQuit) {
        scr[sceneNo]();
    }

    if (PumpWindowMessages() == -1) {
        shutDown();
    }
    return 0;
}
