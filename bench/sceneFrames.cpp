// The benchmarks' frames, drawn in the same order as the scenes draw them (scenes/*.cpp). The
// game is not reshaped for this: its scene loops stay as they are, and only public parts are used.
#include "bench/sceneFrames.h"

#include <cstdlib>

#include "aim/aim.h"
#include "app/common.h"
#include "objects/item.h"
#include "objects/target.h"
#include "platform/platform.h"
#include "scenes/crowdChar.h"
#include "scenes/gameHud.h"
#include "scenes/que.h"
#include "scenes/startButton.h"
#include "tests/aim/aimTestAccess.h"

namespace bench {
namespace {

// Twelve targets give newTarget each of its three shapes (j % 3) four times, each of the four
// directions (j % 4) three times and colour types 1 to 3 (j / 4 + 1).
constexpr int targetCount = 12;
constexpr int countDownTimer = 3100;  // the "2" of the count-down is on screen
constexpr int crowdSize = 30;
constexpr int places = 6;
// Placed bullets get ages (s * 3) % bulletLife, so slot 0 is 0, slot 7 is 21 and slot 20 wraps
// back to 0.
constexpr int bulletLife = 60;

int makeFont(int size) {
    return CreateFontToHandle(nullptr, size, 3, -1, -1, -1, 0, -1, -1);
}

class titleFrame : public sceneFrame {
  public:
    titleFrame() {
        const char* files[3] = {"./pic/zu.png", "./pic/ve.png", "./pic/lo.png"};
        for (int i = 0; i < 3; ++i) {
            logo[i] = LoadImageFile(files[i], 0);
        }
    }
    ~titleFrame() override {
        for (int image : logo) {
            ReleaseImage(image, 0);
        }
    }
    // The crosshair is drawn twice, with false before the logos and with true after the start
    // button. The frame picture goes over all of it before PumpWindowMessages ends the frame.
    void frame() override {
        aim1.update();
        aim1.landOnStartButton(str);
        ClearFrame();
        DrawRectangle(0, 0, screenWidth, screenHeight, RGBColor(240, 240, 100), 1);
        aim1.draw(false);
        for (int i = 0; i < 3; ++i) {
            DrawImageCentered(150 + 250 * i, 200, 1.0, 0.0, logo[i], 1, 0);
        }
        str.draw();
        aim1.draw(true);
        drawFrameImage();
        PumpWindowMessages();
    }

  private:
    aim aim1;
    startButton str;
    int logo[3] = {-1, -1, -1};
};

class gameFrame : public sceneFrame {
  public:
    // The two font sizes, 25 and 80, fill hudFonts's members in their declared order, and the
    // destructor releases both.
    gameFrame() : cueBox(340, 60), fonts{makeFont(25), makeFont(80)} {
        for (int j = 0; j < targetCount; ++j) {
            targets[j] = newTarget(j);
        }
        goImage = LoadImageFile("./pic/go.png", 0);
    }
    ~gameFrame() override {
        for (target* t : targets) {
            delete t;
        }
        ReleaseImage(goImage, 0);
        ReleaseFont(fonts.labelFont);
        ReleaseFont(fonts.digitFont);
    }
    // keepBusy runs before any update, so whatever died last frame is replaced before it is
    // updated and drawn. countDownTimer never changes, so every frame draws the same count-down
    // step.
    void frame() override {
        keepBusy();
        for (target* t : targets) {
            t->update();
        }
        aim1.update();
        powerUp.update();
        cueBox.update();
        ClearFrame();
        DrawRectangle(0, 120, screenWidth, screenHeight, palette.fieldColor, 1);
        powerUp.draw();
        aim1.draw(false);
        for (target* t : targets) {
            t->draw();
        }
        aim1.draw(true);
        drawFrameImage();
        drawGamePanels(palette, cueBox, fonts, aim1, countDownTimer);
        drawCountDown(countDownTimer, goImage);
        PumpWindowMessages();
    }

  private:
    // Every target of the three shapes, flying from the four sides.
    static target* newTarget(int j) {
        // For j = 5: x = 34000, y = 20000 + 1 * 8000 = 28000, colour type 2, direction 90 and
        // shape 5 % 3 = 2, a triangle placed at (340, 280) after the division by 100.
        const int x = 4000 + j * 6000;
        const int y = 20000 + (j % 4) * 8000;
        const int colorType = j / 4 + 1;
        const int direction = (j % 4) * 90;
        switch (j % 3) {
            case 0:
                return new targetCircle(x / 100, y / 100, colorType, 2, direction);
            case 1:
                return new targetSquare(x / 100, y / 100, colorType, 2, direction);
            default:
                return new targetTriangle(x / 100, y / 100, colorType, 2, direction);
        }
    }
    // The ring stays full, its bullets spread over every age, and nothing leaves the screen.
    void keepBusy() {
        // Each dead slot is refilled in place. For s = 25: x = 40000, y = 20000 + (25 % 8) * 3000
        // = 23000 and age 75 % 60 = 15.
        for (int s = 0; s < aim::ringSize; ++s) {
            if (!aim1.bulletAt(s).isAlive()) {
                testing_support::placeBullet(aim1, s, 15000 + s * 1000, 20000 + (s % 8) * 3000,
                                             (s * 3) % bulletLife);
            }
        }
        for (target*& t : targets) {
            if (!t->isAlive()) {
                // The slot's index is its distance from the array's start, so a replacement gets
                // the same position, shape and direction as the target it replaces; for
                // targets[7], j is 7.
                const int j = static_cast<int>(&t - targets);
                delete t;
                t = newTarget(j);
            }
        }
        if (!powerUp.isAlive()) {
            powerUp.launch(-40, 300, 3, 0);
        }
    }

    aim aim1;
    item powerUp;
    que cueBox;
    hudFonts fonts;
    gamePalette palette = makeGamePalette();
    target* targets[targetCount] = {};
    int goImage = -1;
};

class scoreFrame : public sceneFrame {
  public:
    // fonts[0] (size 100) draws places 0 to 2 and fonts[1] (size 75) draws places 3 to 5, because
    // drawEntry picks fonts[i / 3].
    scoreFrame() : fonts{makeFont(100), makeFont(75)} {
        for (int i = 0; i < crowdSize; ++i) {
            // Each figure gets an x from 50 to 749 by std::rand, and a y that climbs with its
            // index: figure 29 is at 530 + 667 / 10 = 596.
            crowd[i].init(std::rand() % 700 + 50, i * 23 / 10 + 530);
        }
        markImage = LoadImageFile("./pic/goko.png", 0);
        control = LoadImageFile("./pic/step.png", 0);
        // The picture's size is kept so that frame() can centre it flush against the top-right
        // corner.
        QueryImageSize(control, &controlW, &controlH);
    }
    ~scoreFrame() override {
        ReleaseImage(markImage, 0);
        ReleaseImage(control, 0);
        ReleaseFont(fonts[0]);
        ReleaseFont(fonts[1]);
    }
    void frame() override {
        aim1.update();
        for (crowdChar& figure : crowd) {
            figure.update();
        }
        ClearFrame();
        drawOverScreen(scoreScreenImage);
        DrawImageCentered(200, 190, 1.2, 0.0, markImage, 1, 0);
        for (int i = 0; i < places; ++i) {
            drawEntry(i);
        }
        for (crowdChar& figure : crowd) {
            figure.draw();
        }
        aim1.draw(false);
        DrawImageCentered(screenWidth - controlW / 2, controlH / 2, 1.0, 0.0, control, 1, 0);
        aim1.draw(true);
        drawFrameImage();
        PumpWindowMessages();
    }

  private:
    // Each value is drawn digit by digit at x - 90, x - 45 and x, and the hundreds are left out
    // when zero. For place 0, 124 gives 1 at 310, 2 at 355 and 4 at 400; place 1's 98 gives 9 at
    // 155 and 8 at 200. The tens digit is always drawn, so a value under 10 would show a leading
    // 0.
    void drawEntry(int i) {
        static constexpr int x[places] = {400, 200, 640, 266, 533, 685};
        static constexpr int y[places] = {60, 150, 205, 400, 410, 420};
        static constexpr int table[places] = {124, 98, 87, 65, 43, 21};
        const int v = table[i];
        const Color white = RGBColor(255, 255, 255);
        const int font = fonts[i / 3];
        if (v / 100 != 0) {
            DrawTextFontFormat(x[i] - 90, y[i], white, font, "%d", v / 100);
        }
        DrawTextFontFormat(x[i] - 45, y[i], white, font, "%d", (v / 10) % 10);
        DrawTextFontFormat(x[i], y[i], white, font, "%d", v % 10);
    }

    aim aim1;
    int fonts[2];
    crowdChar crowd[crowdSize];
    int markImage = -1;
    int control = -1;
    int controlW = 0;
    int controlH = 0;
};

}  // namespace

// Each factory loads its scene's pictures and fonts when it is called; the caller owns the frame,
// and its destructor gives them back.
std::unique_ptr<sceneFrame> makeTitleFrame() {
    return std::make_unique<titleFrame>();
}
std::unique_ptr<sceneFrame> makeGameFrame() {
    return std::make_unique<gameFrame>();
}
std::unique_ptr<sceneFrame> makeScoreFrame() {
    return std::make_unique<scoreFrame>();
}

}  // namespace bench
