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

// 3, 2, 1 and the go picture over the field while the timer counts 3210 down to 3001.
void drawCountDown(int timer, int goImage);
