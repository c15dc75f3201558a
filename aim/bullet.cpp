// The bullet's life: launch, ageing, death and its shrinking disc.
#include "aim/bullet.h"

namespace {

// The drawn radius is (radiusBase - radiusShrink * age) * size / radiusScale pixels: 1.5 times
// the size at launch, the size itself at landing, half of it at the end.
constexpr int radiusBase = 180;
constexpr int radiusShrink = 2;
constexpr int radiusScale = 120;

}  // namespace

void bullet::launch(int launchX, int launchY, Color launchColor, int launchShade) {
    x = launchX;
    y = launchY;
    age = 0;
    color = launchColor;
    shade = launchShade;
    alive = true;
}

void bullet::tick() {
    if (age == itemAge) {
        alive = false;
    }
    ++age;
}

void bullet::draw() const {
    const int radius = (radiusBase - radiusShrink * age) * size / radiusScale;
    DrawDisc(x / 100, y / 100, radius, color, 1);
}

void bullet::kill(bool hit) {
    if (hit) {
        alive = false;
    }
}
