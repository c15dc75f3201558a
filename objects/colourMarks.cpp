// Colour marks drawn as bars, the flat blocks of the game's own panels: one, two or three
// upright bars, each with an edge of the other ink so that it stands out on any colour.
#include "objects/colourMarks.h"

namespace {

constexpr int barWidth = 4;  // at scale 1, the size drawn on a target
constexpr int barHeight = 14;
constexpr int barGap = 3;
constexpr int edge = 1;
constexpr int shadeHalfSide = 9;
constexpr int maxBars = 3;

bool marksOn = false;

Color inkColor(markInk ink) {
    return ink == markInk::light ? RGBColor(255, 255, 255) : RGBColor(0, 0, 0);
}

Color edgeColor(markInk ink) {
    return ink == markInk::light ? RGBColor(0, 0, 0) : RGBColor(255, 255, 255);
}

}  // namespace

void showColourMarks(bool on) {
    marksOn = on;
}

bool colourMarksShown() {
    return marksOn;
}

void drawColourMark(int x, int y, int colorType, int scale, markInk ink) {
    if (!marksOn || colorType < 1 || colorType > maxBars || scale < 1) {
        return;
    }
    const int w = barWidth * scale;
    const int h = barHeight * scale;
    const int gap = barGap * scale;
    const int left = x - (colorType * w + (colorType - 1) * gap) / 2;
    const int top = y - h / 2;
    // All edges first: a gap narrower than two edges still shows the bars apart.
    for (int pass = 0; pass < 2; ++pass) {
        const int grow = pass == 0 ? edge : 0;
        const Color color = pass == 0 ? edgeColor(ink) : inkColor(ink);
        for (int bar = 0; bar < colorType; ++bar) {
            const int barLeft = left + bar * (w + gap);
            DrawRectangle(barLeft - grow, top - grow, barLeft + w + grow, top + h + grow, color, 1);
        }
    }
}

void drawShadeMark(int x, int y, markInk ink) {
    if (!marksOn) {
        return;
    }
    const int outer = shadeHalfSide + edge;
    DrawRectangle(x - outer, y - outer, x + outer, y + outer, edgeColor(ink), 1);
    DrawRectangle(x - shadeHalfSide, y - shadeHalfSide, x + shadeHalfSide, y + shadeHalfSide,
                  inkColor(ink), 1);
}
