// The power-up's flight, picture and pickup test.
#include "objects/item.h"

#include <cstdlib>
#include <initializer_list>

#include "app/gameRandom.h"
#include "objects/flight.h"
#include "objects/stateHash.h"
#include "platform/platform.h"

namespace {

// Becomes size at launch. For a bullet of r 8, 64 + 625 = 689: a mark within 26 pixels of the
// centre picks the item up.
constexpr int pickupRadius = 25;
constexpr double drawScale = 0.6;

}  // namespace

item::item() {
    images[0] = LoadImageFile("./pic/item1.png", 0);
    images[1] = LoadImageFile("./pic/item2.png", 0);
}

item::~item() {
    ReleaseImage(images[0], 0);
    ReleaseImage(images[1], 0);
}

void item::launch(int x, int y, int speed, int angle) {
    size = pickupRadius;
    // In hundredths of a pixel, the unit of the flight's velocities and bounds.
    this->x = x * 100;
    this->y = y * 100;
    // rand() % 2 + 1 gives 1 or 2, so images[type - 1] stays in range.
    type = gameRandom::rand() % typeCount + 1;
    vx = flight::velocityX(speed, angle);
    vy = flight::velocityY(speed, angle);
    alive = true;
}

void item::update() {
    x += vx;
    y += vy;
    if (!flight::inBounds(x, y)) {
        alive = false;
    }
}

void item::draw() {
    DrawImageCentered(x / 100, y / 100, drawScale, 0.0, images[type - 1], 1, 0);
}

bool item::hitTest(int bx, int by, int r) {
    const int dx = flight::pixelOffset(x, bx);
    const int dy = flight::pixelOffset(y, by);
    if (dx * dx + dy * dy < r * r + size * size) {
        alive = false;
        return true;
    }
    return false;
}

void item::hashInto(stateHash& h) const {
    // The order counts: the same values in another order give another hash.
    for (const int v : {static_cast<int>(alive), x, y, vx, vy, size, type}) {
        h.add(v);
    }
}
