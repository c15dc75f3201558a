// The aim's three fire operations and the slot search that puts a new bullet into the ring.
#include <cstdlib>

#include "aim/aim.h"
#include "app/gameRandom.h"
#include "app/trig.h"

namespace {

// The spread shot: rings of growing radius (pixels), ring k holding 2k + 1 pellets.
constexpr int spreadRings = 3;
constexpr int ringRadius[spreadRings] = {10, 40, 70};
constexpr int fullCircle = 360;

}  // namespace

void aim::fireSingle() {
    addBullet(0, 0);
    animCount = 0;
    busy = true;
}

void aim::fireRapid() {
    addBullet(0, 0);
    --rest;
    animCount = 0;
    busy = true;
}

void aim::fireSpread() {
    for (int k = 0; k < spreadRings; ++k) {
        for (int n = 0; n < 2 * k + 1; ++n) {
            const int a =
                gameRandom::rand() % fullCircle;  // the angle is drawn before the distance
            const int d = gameRandom::rand() % ringRadius[k];
            const int dx = static_cast<int>(trig::spreadCos(a) * (d * 100.0));
            const int dy = static_cast<int>(trig::spreadSin(a) * (d * 100.0));
            addBullet(dx, dy);
        }
    }
    animCount = 0;
    busy = true;
    --rest;
}

void aim::addBullet(int dx, int dy) {
    // From the newest slot itself: a newest bullet that already died is replaced at once.
    for (int i = 0; i < bulletNum; ++i) {
        const int slot = (newest + i) % bulletNum;
        if (!bullets[slot].isAlive()) {
            bullets[slot] = bullet{};
            bullets[slot].launch(x + dx, y + dy, bulletColor, shade);
            StartSound(sounds[mode], 1, 1);
            newest = slot;
            return;
        }
    }
}
