// The score scene: counts the player's score up into the table of the five best, lets it climb
// past the scores it beats, applauds the top three, and saves the table as soon as the entry
// settles and again whichever way the scene ends.
#include <cstdlib>
#include <utility>

#include "aim/aim.h"
#include "app/common.h"
#include "app/frame.h"
#include "app/gameRandom.h"
#include "platform/journal/journal.h"
#include "platform/platform.h"
#include "scenes/crowdChar.h"
#include "scenes/hiScore.h"
#include "scenes/scenes.h"

namespace {

constexpr int places = 6;           // five stored scores and the player's entry
constexpr int playerStart = 5;      // the player's entry starts at the bottom
constexpr int applaudedPlaces = 3;  // places 0 to 2 get the applause
constexpr int crowdSize = 30;
constexpr int firstCountTimer = -60;  // the first point is counted in frame 68
constexpr int framesPerPoint = 8;

// Where each place is drawn; positions belong to places, not to scores.
constexpr int scrX[places] = {400, 200, 640, 266, 533, 685};
constexpr int scrY[places] = {60, 150, 205, 400, 410, 420};
constexpr int placesPerFont = 3;  // places 0-2 in the big font, 3-5 in the small one
constexpr int bigFontSize = 100;
constexpr int smallFontSize = 75;
constexpr int hundredsOffset = 90;  // pixels left of the units digit
constexpr int tensOffset = 45;

constexpr int markDrop = 40;  // the mark sits this far below the top of its entry
constexpr double markScale = 1.2;

const char* const resultsMusic = "./sound/scoreBGM.mid";
const char* const backgroundMusic = "./sound/BGM.mid";

int makeScoresFont(int size) {
    return CreateFontToHandle(nullptr, size, 3, -1, -1, -1, 0, -1, -1);
}

// One call of the scene: set up on construction, cleaned up on destruction. Members are
// declared so that the figures go first, then the file, then the aim.
struct scoreBoard {
    aim aim1;
    hiScore file;
    bool settled = false;
    bool settledSaved = false;  // the table as it settled is saved at once, not only at the end
    int scoresFont[2] = {-1, -1};
    int countSound = -1;
    int clapSound = -1;
    int countTimer = firstCountTimer;
    crowdChar sc[crowdSize];
    int scores[places] = {};
    int place = playerStart;
    int markImage = -1;
    int strPhoto[2] = {-1, -1};
    // Without "./pic/step.png" the control is an empty rectangle that no shot lands in.
    int sizeX = 0;
    int sizeY = 0;

    scoreBoard();
    ~scoreBoard();
    scoreBoard(const scoreBoard&) = delete;
    scoreBoard& operator=(const scoreBoard&) = delete;

    bool runFrame();
    bool controlHit() { return aim1.landInRect(screenWidth - sizeX, 0, screenWidth, sizeY); }
    void countUp();
    void rank();
    void drawFrame();
    void drawEntry(int i);
};

scoreBoard::scoreBoard() {
    scoresFont[0] = makeScoresFont(bigFontSize);
    scoresFont[1] = makeScoresFont(smallFontSize);
    StartMusicFile(resultsMusic, 1);
    countSound = LoadSoundFile("./sound/count.wav", 3, -1);
    clapSound = LoadSoundFile("./sound/clap.wav", 3, -1);
    countTimer = firstCountTimer;
    for (int i = 0; i < crowdSize; ++i) {
        // x in 50 to 749, drawn before the figure's own period; the rows run from 530 to 596.
        const int x = gameRandom::rand() % 700 + 50;
        sc[i].init(x, i * 23 / 10 + 530);
    }
    place = playerStart;
    file.load(scores);
    markImage = LoadImageFile("./pic/goko.png", 0);
    strPhoto[0] = LoadImageFile("./pic/step.png", 0);
    strPhoto[1] = LoadImageFile("./pic/once.png", 0);
    journal::QueryImageSize(strPhoto[0], &sizeX, &sizeY);
}

scoreBoard::~scoreBoard() {
    file.save(scores);
    for (int sound : {countSound, clapSound}) {
        if (journal::SoundIsPlaying(sound)) {
            HaltSound(sound);
        }
    }
    HaltMusic();
    for (int image : {strPhoto[0], strPhoto[1], markImage}) {
        ReleaseImage(image, 0);
    }
    ReleaseSound(countSound, 0);
    ReleaseSound(clapSound, 0);
    ReleaseFont(scoresFont[0]);
    ReleaseFont(scoresFont[1]);
}

// One frame; false when the scene is over (sceneNo says where to go).
bool scoreBoard::runFrame() {
    frameStartTime = TickMs();
    if (escapeRequested()) {
        return false;
    }
    // Both tests see the bullets as the last frame left them; a landing is used up by the first.
    if (settled && controlHit()) {
        sceneNo = sceneTitle;
        return false;
    }
    if (controlHit()) {
        settled = true;
    }
    if (journal::MusicIsPlaying() == 0) {
        StartMusicFile(backgroundMusic, 1);
    }
    aim1.update();
    for (crowdChar& figure : sc) {
        figure.update();
    }
    countUp();
    rank();
    // A player who closes the game or the page while the results show keeps the score.
    if (settled && !settledSaved) {
        file.save(scores);
        settledSaved = true;
    }
    drawFrame();
    syncFrame();
    ++countTimer;
    if (journal::PumpWindowMessages() == -1) {
        file.save(scores);  // the result survives a closed window as it survives Escape
        exitProgram();
    }
    return true;
}

void scoreBoard::countUp() {
    const int cur = scores[place];
    if (cur == score || settled) {
        settled = true;
        scores[place] = score;
        if (place < applaudedPlaces && !journal::SoundIsPlaying(clapSound)) {
            StartSound(clapSound, 1, 1);
        }
    } else if (countTimer >= 0 && cur < score) {
        scores[place] = cur + countTimer / framesPerPoint;
        if (countTimer == framesPerPoint) {
            StartSound(countSound, 1, 1);
            countTimer = 0;
        }
    }
}

// One pass of neighbour swaps from the player's place up: a strictly greater entry passes in
// one frame every smaller entry above it.
void scoreBoard::rank() {
    int swaps = 0;
    for (int k = 0; k < place; ++k) {
        int& lower = scores[place - k];
        int& upper = scores[place - k - 1];
        if (lower > upper) {
            std::swap(lower, upper);
            ++swaps;
        }
    }
    place -= swaps;
}

void scoreBoard::drawFrame() {
    ClearFrame();
    drawOverScreen(scoreScreenImage);
    DrawImageCentered(scrX[place], scrY[place] + markDrop, markScale, 0.0, markImage, 1, 0);
    for (int i = 0; i < places; ++i) {
        drawEntry(i);
    }
    for (crowdChar& figure : sc) {
        figure.draw();
    }
    aim1.draw(false);
    DrawImageCentered(screenWidth - sizeX / 2, sizeY / 2, 1.0, 0.0, strPhoto[settled ? 1 : 0], 1,
                      0);
    aim1.draw(true);
    drawFrameImage();
}

// Each digit is printed on its own at a fixed column, so the digits line up across places.
void scoreBoard::drawEntry(int i) {
    const int v = scores[i];
    const Color white = RGBColor(255, 255, 255);
    const int font = scoresFont[i / placesPerFont];
    if (v / 100 != 0) {
        DrawTextFontFormat(scrX[i] - hundredsOffset, scrY[i], white, font, "%d", v / 100);
    }
    if (v >= 10) {
        DrawTextFontFormat(scrX[i] - tensOffset, scrY[i], white, font, "%d", (v / 10) % 10);
    }
    DrawTextFontFormat(scrX[i], scrY[i], white, font, "%d", v % 10);
}

}  // namespace

void scoreScene() {
    scoreBoard board;
    while (board.runFrame()) {
    }
}
