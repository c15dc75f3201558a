// The hop cycle of a crowd figure: still for period - 30 frames, then a 30-frame half sine.
#include "scenes/crowdChar.h"

#include <cstdlib>

#include "app/common.h"
#include "app/gameRandom.h"
#include "app/trig.h"
#include "platform/platform.h"

namespace {

constexpr int hopFrames = 30;       // the last frames of every cycle are the hop
constexpr int hopHeight = 10;       // pixels at the top of the hop
constexpr int shortestPeriod = 30;  // period is this plus 0 to 29

}  // namespace

void crowdChar::init(int x, int y) {
    this->x = x;
    this->y = y;
    period = gameRandom::rand() % hopFrames + shortestPeriod;
}

void crowdChar::update() {
    ++count;
    hop = 0;
    if (count > period - hopFrames) {
        const int k = count - period + hopFrames;
        hop = static_cast<int>(hopHeight * trig::hopSin(k));
    }
    if (count == period) {
        count = 0;
    }
}

void crowdChar::draw() {
    DrawImageCentered(x, y - hop, 1.0, 0.0, crowdImage, 1, 0);
}
