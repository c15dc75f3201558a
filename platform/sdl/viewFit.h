// Where the 800 x 600 drawing screen sits in a window of any size, and how window coordinates map
// to its pixels and back. Pure arithmetic, no SDL, so a table test can check it.
#pragma once

namespace sdlkit {

// The drawing screen's place in the window's drawable (real pixels, HiDPI included).
struct viewFit {
    int x = 0;  // top-left of the picture inside the drawable
    int y = 0;
    int w = 800;  // its size on screen
    int h = 600;
    bool smooth = false;  // the scale is not a whole number: filter instead of repeating pixels
};

// The largest picture of the screen's aspect that fits the drawable, centred, black bars on the
// two other sides. A whole-number scale is kept exact (crisp pixels); any other scale is smooth.
viewFit fitScreen(int screenW, int screenH, int drawableW, int drawableH);

// A point in window coordinates (what mouse events report) to a pixel of the drawing screen.
// Over the bars the result lies outside 0..screenW-1 / 0..screenH-1.
void windowToScreen(const viewFit& fit, int screenW, int screenH, int windowW, int windowH,
                    int drawableW, int drawableH, int wx, int wy, int* sx, int* sy);

// The centre of a drawing screen pixel in window coordinates (rounded down): the inverse, used
// to place the mouse and to check the mapping.
void screenToWindow(const viewFit& fit, int screenW, int screenH, int windowW, int windowH,
                    int drawableW, int drawableH, int sx, int sy, int* wx, int* wy);

}  // namespace sdlkit
