// The game scene: one timed game of 3241 frames. A lead-in and a count-down come first; only in
// the last 3000 frames do landed shots score on the targets of the cue's colour.
#include <cstdlib>
#include <memory>

#include "aim/aim.h"
#include "app/common.h"
#include "app/frame.h"
#include "app/gameRandom.h"
#include "objects/item.h"
#include "objects/target.h"
#include "platform/journal/journal.h"
#include "platform/platform.h"
#include "scenes/gameCheck.h"
#include "scenes/gameHud.h"
#include "scenes/que.h"
#include "scenes/scenes.h"

namespace {

constexpr int targetCount = 12;
constexpr int itemPeriod = 600;  // the item may be relaunched when timer is a multiple of this
constexpr int itemStartX = -40;
constexpr int itemSpeed = 3;
constexpr int queX = 340;
constexpr int queY = 60;
constexpr int labelFontSize = 25;
constexpr int digitFontSize = 80;
constexpr int fontThickness = 3;
constexpr int fieldTop = 120;  // the top bar covers the rows above

int slotColorType(int j) {
    return j / 4 + 1;
}

int slotDirection(int j) {
    return (j % 4) * 90;
}

struct point {
    int x;
    int y;
};

// The start point on the side that the slot's targets fly away from; one rand for the free
// coordinate.
point spawnPoint(int direction) {
    switch (direction) {
        case 0:
            return {-40, gameRandom::rand() % 400 + 160};
        case 90:
            return {gameRandom::rand() % 720 + 40, 640};
        case 180:
            return {720, gameRandom::rand() % 400 + 160};
        default:
            return {gameRandom::rand() % 720 + 40, 80};
    }
}

enum class shapeChoice { plain, random };

// The rand draws come in a fixed order, speed, start point, then shape, so a seed replays a game.
target* makeTarget(int j, shapeChoice choice) {
    const int colorType = slotColorType(j);
    const int direction = slotDirection(j);
    const int speed = gameRandom::rand() % 3 + 2;
    const point p = spawnPoint(direction);
    if (choice == shapeChoice::plain) {
        return new target(p.x, p.y, colorType, speed, direction);
    }
    const int pick = gameRandom::rand() % 10;
    if (pick < 2) {
        return new targetTriangle(p.x, p.y, colorType, speed, direction);
    }
    if (pick < 5) {
        return new targetSquare(p.x, p.y, colorType, speed, direction);
    }
    return new targetCircle(p.x, p.y, colorType, speed, direction);
}

// The twelve slots. Slot j keeps its colour type and direction whatever shape fills it, and
// holds exactly one live object from set-up to the end of the scene.
class targetSlots {
  public:
    targetSlots() {
        for (int j = 0; j < targetCount; ++j) {
            slots[j] = makeTarget(j, shapeChoice::plain);
        }
    }
    ~targetSlots() {
        for (target* t : slots) {
            delete t;
        }
    }
    targetSlots(const targetSlots&) = delete;
    targetSlots& operator=(const targetSlots&) = delete;

    // A target past its bounds gives way to a new random shape on the same side.
    void replaceDead() {
        for (int j = 0; j < targetCount; ++j) {
            if (!slots[j]->isAlive()) {
                delete slots[j];
                slots[j] = makeTarget(j, shapeChoice::random);
            }
        }
    }
    void update() {
        for (target* t : slots) {
            t->update();
        }
    }
    void drawAlive() {
        for (target* t : slots) {
            if (t->isAlive()) {
                t->draw();
            }
        }
    }
    target* const* all() const { return slots; }

  private:
    target* slots[targetCount];
};

// What one game owns, for the frame steps to share.
struct gameParts {
    aim& aim1;
    item& powerUp;
    que& cueBox;
    targetSlots& targets;
    hudFonts fonts;
    int goImage;
    gamePalette palette;
};

void updateFrame(gameParts& g, int timer, int playTime) {
    if (!g.powerUp.isAlive() && timer % itemPeriod == 0) {
        g.powerUp.launch(itemStartX, gameRandom::rand() % 440 + 80, itemSpeed, 0);
    }
    g.targets.replaceDead();
    g.targets.update();
    g.aim1.update();
    if (g.powerUp.isAlive()) {
        g.powerUp.update();
    }
    g.cueBox.update();
    // Shots landing in the lead-in and the count-down do not count.
    if (timer / playTime == 0) {
        g.aim1.landOnTargets(g.targets.all(), targetCount, g.cueBox.getCue());
        if (g.powerUp.isAlive()) {
            g.aim1.landOnItem(g.powerUp);
        }
    }
}

// Back to front: the field, the item, landed shots, targets, shots in flight and the crosshair;
// then the frame picture, and over it the panels and the count-down.
void drawFrame(gameParts& g, int timer) {
    ClearFrame();
    DrawRectangle(0, fieldTop, screenWidth, screenHeight, g.palette.fieldColor, 1);
    if (g.powerUp.isAlive()) {
        g.powerUp.draw();
    }
    g.aim1.draw(false);
    g.targets.drawAlive();
    g.aim1.draw(true);
    drawFrameImage();
    drawGamePanels(g.palette, g.cueBox, g.fonts, g.aim1, timer);
    drawCountDown(timer, g.goImage);
}

void runFrames(gameParts& g, int timer, int playTime) {
    for (;;) {
        frameStartTime = TickMs();
        // The music starts again whenever it ends, for as long as the game runs.
        if (journal::MusicIsPlaying() == 0) {
            StartMusicFile(titleMusicFile, 1);
        }
        if (timer < 0) {
            sceneNo = sceneScore;
            return;
        }
        if (escapeRequested()) {
            return;
        }
        updateFrame(g, timer, playTime);
        if (timer % stateCheckFrames == 0) {
            journal::checkState(
                gameStateOf(timer, g.aim1, g.targets.all(), targetCount, g.powerUp, g.cueBox));
        }
        drawFrame(g, timer);
        syncFrame();
        --timer;
        if (journal::PumpWindowMessages() == -1) {
            exitProgram();
        }
    }
}

int makeFont(int size) {
    return CreateFontToHandle(nullptr, size, fontThickness, -1, -1, -1, 0, -1, -1);
}

}  // namespace

void gameScene() {
    if (roundSeedToPlay) {
        gameRandom::srand(*roundSeedToPlay);
        roundSeedToPlay.reset();
    }
    const int timer = gameStartTimer;
    const int playTime = playFrames;
    aim aim1;
    auto powerUp = std::make_unique<item>();
    auto que = std::make_unique<class que>(queX, queY);
    const hudFonts fonts{makeFont(labelFontSize), makeFont(digitFontSize)};
    auto targets = std::make_unique<targetSlots>();
    const int goImage = LoadImageFile("./pic/go.png", 0);
    const gamePalette palette = makeGamePalette();

    gameParts parts{aim1, *powerUp, *que, *targets, fonts, goImage, palette};
    runFrames(parts, timer, playTime);

    // Clean-up in a fixed order; the aim goes last, when the scene's scope ends.
    HaltMusic();
    powerUp.reset();
    targets.reset();
    ReleaseImage(goImage, 0);
    ReleaseFont(fonts.labelFont);
    ReleaseFont(fonts.digitFont);
    que.reset();
}
