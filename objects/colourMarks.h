// Colour marks: a white-and-black sign per colour drawn over the targets and the cue box, and a
// sign of the shot's shade beside its count, for players who cannot tell the colours by hue.
// They change only what is drawn: no rule, number or answer of the kit depends on them.
#pragma once

#include "platform/platform.h"

// Off unless the player asked for them (--colour-marks, or the page's switch).
void showColourMarks(bool on);
bool colourMarksShown();

enum class markInk { light, dark };  // white on black, or black on white

// The mark of colour type 1 red (one bar), 2 green (two bars) or 3 blue (three bars), centred on
// (x, y), scale times its size on a target; nothing for another type or while marks are off.
void drawColourMark(int x, int y, int colorType, int scale, markInk ink);
// A swatch of the ink a shade's marks are drawn in, centred on (x, y), while marks are on.
void drawShadeMark(int x, int y, markInk ink);
