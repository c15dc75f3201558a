// The drawing screen fitted into the window with its aspect kept, and the mapping of mouse
// positions between window coordinates and screen pixels.
#include "platform/sdl/viewFit.h"

#include <algorithm>
#include <cmath>

namespace sdlkit {

viewFit fitScreen(int screenW, int screenH, int drawableW, int drawableH) {
    viewFit fit{0, 0, screenW, screenH, false};
    if (screenW <= 0 || screenH <= 0 || drawableW <= 0 || drawableH <= 0) {
        return fit;
    }
    const int whole = std::min(drawableW / screenW, drawableH / screenH);
    if (whole >= 1 && (whole * screenW == drawableW || whole * screenH == drawableH)) {
        fit.w = whole * screenW;
        fit.h = whole * screenH;
    } else if (static_cast<long long>(drawableW) * screenH <=
               static_cast<long long>(drawableH) * screenW) {
        fit.w = drawableW;  // the width limits: bars above and below
        fit.h = static_cast<int>(std::lround(static_cast<double>(drawableW) * screenH / screenW));
        fit.smooth = true;
    } else {
        fit.h = drawableH;  // the height limits: bars left and right
        fit.w = static_cast<int>(std::lround(static_cast<double>(drawableH) * screenW / screenH));
        fit.smooth = true;
    }
    fit.x = (drawableW - fit.w) / 2;
    fit.y = (drawableH - fit.h) / 2;
    return fit;
}

namespace {

// Window units to drawable pixels along one axis (HiDPI drawables have more pixels than units).
double toDrawable(int v, int windowSize, int drawableSize) {
    return windowSize > 0 ? static_cast<double>(v) * drawableSize / windowSize : v;
}

int toScreen(double drawable, int offset, int fitSize, int screenSize) {
    return static_cast<int>(std::floor((drawable - offset) * screenSize / fitSize));
}

int toWindow(int screen, int offset, int fitSize, int screenSize, int windowSize,
             int drawableSize) {
    const double drawable = offset + (screen + 0.5) * fitSize / screenSize;
    const double scale = drawableSize > 0 ? static_cast<double>(windowSize) / drawableSize : 1.0;
    return static_cast<int>(std::floor(drawable * scale));
}

}  // namespace

void windowToScreen(const viewFit& fit, int screenW, int screenH, int windowW, int windowH,
                    int drawableW, int drawableH, int wx, int wy, int* sx, int* sy) {
    *sx = toScreen(toDrawable(wx, windowW, drawableW), fit.x, fit.w, screenW);
    *sy = toScreen(toDrawable(wy, windowH, drawableH), fit.y, fit.h, screenH);
}

void screenToWindow(const viewFit& fit, int screenW, int screenH, int windowW, int windowH,
                    int drawableW, int drawableH, int sx, int sy, int* wx, int* wy) {
    *wx = toWindow(sx, fit.x, fit.w, screenW, windowW, drawableW);
    *wy = toWindow(sy, fit.y, fit.h, screenH, windowH, drawableH);
}

}  // namespace sdlkit
