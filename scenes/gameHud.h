// The game scene's top bar, right panel and their contents: the cue box, time, shots left and
// score, and the big count-down pictures before play starts.
#pragma once

#include "platform/platform.h"

class aim;
class que;

// The colours of the game scene, made once at its start.
struct gamePalette {
    Color fieldColor;
    Color panelColor;
    Color barColor;
    Color charCol[2];  // white, black: index = the aim's shade - 1
};

gamePalette makeGamePalette();

struct hudFonts {
    int labelFont;
    int digitFont;
};

// Everything drawn above the frame picture: bar, panel, cue box, the head-up display.
void drawGamePanels(const gamePalette& palette, const que& cueBox, const hudFonts& fonts,
                    const aim& aim1, int timer);

// The game's timer counts down by one a frame from gameStartTimer: a lead-in, then the
// count-down's 3, 2 and 1 for countDownStep frames each from countDownFirst, then the go picture
// from goFirst, and play over the last playFrames frames (timer playFrames down to 0).
constexpr int gameStartTimer = 3240;
constexpr int countDownFirst = 3210;
constexpr int countDownStep = 60;
constexpr int goFirst = 3030;
constexpr int playFrames = 3000;

// 3, 2, 1 and the go picture over the field while the timer counts countDownFirst down to
// playFrames + 1.
void drawCountDown(int timer, int goImage);
