// The game scene's panels and head-up display, drawn over the frame picture in a fixed order,
// and the count-down pictures that lead into play.
#include "scenes/gameHud.h"

#include "aim/aim.h"
#include "app/common.h"
#include "objects/colourMarks.h"
#include "scenes/que.h"

namespace {

const char* const infinitySign = "\xE2\x88\x9E";  // the rest of the single-shot mode

constexpr int barHeight = 120;
constexpr int panelLeft = 680;
constexpr int labelX = panelLeft;
constexpr int tensX = 690;
constexpr int unitsX = 730;
constexpr int timeLabelY = 0;
constexpr int timeDigitsY = 40;
constexpr int restLabelY = 350;
constexpr int restDigitsY = 380;
constexpr int shadeMarkX = 775;  // beside the Rest label
constexpr int shadeMarkY = 366;
constexpr int lightShade = 1;
constexpr int scoreLabelY = 500;
constexpr int scoreDigitsY = 530;
constexpr int framesPerSecond = 60;

constexpr int countDownX = 340;
constexpr int countDownY = 300;
constexpr double digitScale = 5.0;
constexpr double goScale = 4.0;

void drawLabel(int y, const char* text, Color color, int font) {
    DrawTextFont(labelX, y, text, color, font, 0, 0);
}

// The tens in full (a score of 100 prints 10) and the units beside them.
void drawTwoDigits(int y, int value, Color color, int font) {
    DrawTextFontFormat(tensX, y, color, font, "%d", value / 10);
    DrawTextFontFormat(unitsX, y, color, font, "%d", value % 10);
}

void drawHud(const gamePalette& palette, const hudFonts& fonts, const aim& aim1, int timer) {
    const Color white = palette.charCol[0];
    drawLabel(timeLabelY, "Time", white, fonts.labelFont);
    drawTwoDigits(timeDigitsY, timer / framesPerSecond, white, fonts.digitFont);

    // The shots left tell the shade too: white for light shots, black for dark ones.
    const Color restColor = palette.charCol[aim1.getShade() - 1];
    drawLabel(restLabelY, "Rest", white, fonts.labelFont);
    drawShadeMark(shadeMarkX, shadeMarkY,
                  aim1.getShade() == lightShade ? markInk::light : markInk::dark);
    if (aim1.getRest() == 0) {
        DrawTextFont(tensX, restDigitsY, infinitySign, restColor, fonts.digitFont, 0, 0);
    } else {
        drawTwoDigits(restDigitsY, aim1.getRest(), restColor, fonts.digitFont);
    }

    drawLabel(scoreLabelY, "Score", white, fonts.labelFont);
    drawTwoDigits(scoreDigitsY, score, white, fonts.digitFont);
}

}  // namespace

gamePalette makeGamePalette() {
    gamePalette p{};
    p.fieldColor = RGBColor(120, 170, 240);
    p.panelColor = RGBColor(20, 210, 210);
    p.barColor = RGBColor(230, 230, 230);
    p.charCol[0] = RGBColor(255, 255, 255);
    p.charCol[1] = RGBColor(0, 0, 0);
    return p;
}

void drawGamePanels(const gamePalette& palette, const que& cueBox, const hudFonts& fonts,
                    const aim& aim1, int timer) {
    DrawRectangle(0, 0, screenWidth, barHeight, palette.barColor, 1);
    DrawRectangle(panelLeft, 0, screenWidth, screenHeight, palette.panelColor, 1);
    cueBox.draw();
    drawHud(palette, fonts, aim1, timer);
}

void drawCountDown(int timer, int goImage) {
    if (timer > countDownFirst || timer <= playFrames) {
        return;
    }
    if (timer <= goFirst) {
        DrawImageCentered(countDownX, countDownY, goScale, 0.0, goImage, 1, 0);
        return;
    }
    // The 3 from countDownFirst, the 2 and the 1 each countDownStep frames later.
    const int digit = (timer - goFirst - 1) / countDownStep + 1;
    DrawImageCentered(countDownX, countDownY, digitScale, 0.0, countImages[digit], 1, 0);
}
