// The title scene: the logo, the start picture and the background music; a shot landing on the
// start picture starts the game, once the world board (if the game is for one) has given the
// round its seed or let the wait run out. It also clears the score before each game.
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
constexpr int askingX = 250;  // where "asking the world board..." is written while it answers
constexpr int askingY = 530;
constexpr int askingFontSize = 20;

// The wait for the world board's seed once the start picture is hit. The font is made only when
// the board keeps the title waiting, so a game no board plays draws the title as it always did.
struct boardWait {
    int asked = 0;  // pending answers so far
    int font = -1;
};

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

// The start picture was hit: the round may begin once the board gave its seed, at once when it
// has none to give, or unranked when the wait ran out.
bool roundMayBegin(boardWait& wait) {
    const journal::roundSeedAnswer answer = journal::roundSeed();
    if (answer.state == journal::roundSeedState::pending && ++wait.asked < roundSeedWaitFrames) {
        if (wait.font == -1) {
            wait.font = CreateFontToHandle(nullptr, askingFontSize, 3, -1, -1, -1, 0, -1, -1);
        }
        return false;
    }
    if (answer.state == journal::roundSeedState::seed) {
        roundSeedToPlay = answer.seed;
    }
    return true;
}

void drawTitleFrame(aim& aim1, const startButton& str, const int (&titlePhoto)[logoCount],
                    Color background, const boardWait& wait) {
    ClearFrame();
    DrawRectangle(0, 0, screenWidth, screenHeight, background, 1);
    aim1.draw(false);
    for (int i = 0; i < logoCount; ++i) {
        DrawImageCentered(logoLeft + logoStep * i, logoY, 1.0, 0.0, titlePhoto[i], 1, 0);
    }
    str.draw();
    if (wait.asked > 0) {
        DrawTextFont(askingX, askingY, "asking the world board...", RGBColor(60, 60, 60), wait.font,
                     0, 0);
    }
    aim1.draw(true);
    drawFrameImage();
}

// The frame loop; returns when a landed shot started the game or Escape was held.
void runTitleFrames(aim& aim1, const startButton& str, const int (&titlePhoto)[logoCount],
                    Color background) {
    boardWait wait;
    for (;;) {
        if (journal::MusicIsPlaying() == 0) {
            StartMusicFile(titleMusicFile, 1);  // the music repeats for as long as the title runs
        }
        frameStartTime = TickMs();
        if (escapeRequested()) {
            break;
        }
        // The hit came in the previous frame, which was still shown in full.
        if (sceneNo == sceneGame && roundMayBegin(wait)) {
            break;
        }
        aim1.update();
        aim1.landOnStartButton(str);
        drawTitleFrame(aim1, str, titlePhoto, background, wait);
        syncFrame();
        if (journal::PumpWindowMessages() == -1) {
            exitProgram();
        }
    }
    if (wait.font != -1) {
        ReleaseFont(wait.font);
    }
}

}  // namespace

std::optional<std::uint32_t> roundSeedToPlay;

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
