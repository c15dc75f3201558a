// The title scene: the logo, the start picture and the background music; a shot landing on the
// start picture starts the game. It also clears the score before each game.
#include <iterator>
#include <vector>

#include "aim/aim.h"
#include "app/common.h"
#include "app/frame.h"
#include "platform/journal/journal.h"
#include "platform/platform.h"
#include "scenes/scenes.h"
#include "scenes/startButton.h"

namespace {

constexpr int logoCount = 3;
constexpr const char* logoFiles[logoCount] = {"./pic/zu.png", "./pic/ve.png", "./pic/lo.png"};
constexpr int logoLeft = 150;  // centre of the first logo picture; the others follow 250 apart
constexpr int logoStep = 250;
constexpr int logoY = 200;
constexpr int leavingWaitMs = 50;

void loadLogo(int (&titlePhoto)[logoCount]) {
    for (int i = 0; i < logoCount; ++i) {
        titlePhoto[i] = LoadImageFile(logoFiles[i], 0);
    }
}

void releaseLogo(const int (&titlePhoto)[logoCount]) {
    for (int image : titlePhoto) {
        ReleaseImage(image, 0);
    }
}

void drawTitleFrame(aim& aim1, const startButton& str, const int (&titlePhoto)[logoCount],
                    Color background) {
    ClearFrame();
    DrawRectangle(0, 0, screenWidth, screenHeight, background, 1);
    aim1.draw(false);
    for (int i = 0; i < logoCount; ++i) {
        DrawImageCentered(logoLeft + logoStep * i, logoY, 1.0, 0.0, titlePhoto[i], 1, 0);
    }
    str.draw();
    aim1.draw(true);
    drawFrameImage();
}

// The frame loop; returns when a landed shot started the game or Escape was held.
void runTitleFrames(aim& aim1, const startButton& str, const int (&titlePhoto)[logoCount],
                    Color background) {
    for (;;) {
        if (journal::MusicIsPlaying() == 0) {
            StartMusicFile(titleMusicFile, 1);  // the music repeats for as long as the title runs
        }
        frameStartTime = TickMs();
        if (escapeRequested()) {
            break;
        }
        if (sceneNo == sceneGame) {
            break;  // the hit came in the previous frame, which was still shown in full
        }
        aim1.update();
        aim1.landOnStartButton(str);
        drawTitleFrame(aim1, str, titlePhoto, background);
        syncFrame();
        if (journal::PumpWindowMessages() == -1) {
            exitProgram();
        }
    }
}

}  // namespace

void titleImageFiles(std::vector<const char*>& files) {
    // As the scene loads them: the aim's, the start picture's (both made first), the logo.
    files.insert(files.end(), std::begin(aim::imageFiles), std::end(aim::imageFiles));
    files.push_back(startButton::imageFile);
    files.insert(files.end(), std::begin(logoFiles), std::end(logoFiles));
}

void titleScene() {
    score = 0;
    int titlePhoto[logoCount];
    {
        aim aim1;
        {
            startButton str;
            loadLogo(titlePhoto);
            const Color background = RGBColor(240, 240, 100);
            StartMusicFile(titleMusicFile, 1);

            runTitleFrames(aim1, str, titlePhoto, background);
            WaitMs(leavingWaitMs);
        }  // the start picture goes first, then the aim
    }
    releaseLogo(titlePhoto);
    // The music is left playing: it goes on into the game.
}
