// The contract suite's driver for the web kit: input arrives as the page's listeners leave it,
// and pixels are read from the page's canvas.
#include "tests/kit/contract/kitContract.h"

extern "C" {
void webTestPress(int buttons);
void webTestEscapeTap();
Color webTestPixel(int x, int y);
}

namespace contract {

void freshKit() {}

void clickBetweenFrames(int buttons) {
    webTestPress(buttons);
}

void tapEscapeBetweenFrames() {
    webTestEscapeTap();
}

bool screenPixels(int x0, int y0, int w, int h, std::vector<Color>& colors) {
    colors.clear();
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            colors.push_back(webTestPixel(x, y));
        }
    }
    return true;
}

}  // namespace contract
