// Start-up, the scene loop over the scene table, and the last look at the window.
#include "app/entry.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/common.h"
#include "app/frame.h"
#include "app/gameRandom.h"
#include "platform/journal/journal.h"
#include "platform/platform.h"
#include "scenes/scenes.h"

namespace {

// The kit may decode the pictures of the first frame while it starts the window and the sound:
// they are most of the time to the first frame. Nothing the game sees changes.
void hintFirstFramePictures() {
    std::vector<const char*> files;
    commonImageFiles(files);
    titleImageFiles(files);
    HintImageFiles(files.data(), static_cast<int>(files.size()));
}

}  // namespace

int runGame() {
    return runGame(static_cast<unsigned>(std::time(nullptr)));
}

int runGame(unsigned freshSeed, const std::function<void()>& afterGame, bool oneRound) {
    gameRandom::srand(journal::seed(freshSeed));
    sceneNo = sceneTitle;

    SetWindowCaption("Zuvelo");
    ChangeWindowMode(1);
    SetScreenSize(screenWidth, screenHeight, 32, 60);
    hintFirstFramePictures();
    if (PlatformInit() == -1) {
        return -1;
    }
    SetCursorVisible(0);
    loadCommonResources();

    void (*const scr[3])() = {titleScene, gameScene, scoreScene};
    while (sceneNo != sceneQuit) {
        const int ran = sceneNo;
        scr[sceneNo]();
        if (ran == sceneGame && sceneNo == sceneScore) {
            journal::gameOver(score);
            if (afterGame) {
                afterGame();
            }
        }
        if (oneRound && ran == sceneScore && sceneNo == sceneTitle) {
            sceneNo = sceneQuit;
        }
    }

    if (journal::PumpWindowMessages() == -1) {
        shutDown();
    }
    journal::programEnded();
    return 0;
}
