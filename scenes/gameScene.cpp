// The game scene: for now a frame loop that keeps the frame rules and shows the frame picture.
#include "app/common.h"
#include "app/frame.h"
#include "platform/platform.h"
#include "scenes/scenes.h"

void gameScene() {
    for (;;) {
        frameStartTime = TickMs();
        if (escapeRequested()) {
            break;
        }
        ClearFrame();
        DrawImageFourCorners(0, 0, 800, 0, 800, 600, 0, 600, frameImage, 1);
        syncFrame();
        if (PumpWindowMessages() == -1) {
            exitProgram();
        }
    }
}
