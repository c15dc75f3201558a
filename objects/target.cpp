// Flight, colour and scoring common to every target, and the plain disc shape.
#include "objects/target.h"

#include <initializer_list>

#include "app/common.h"
#include "objects/flight.h"
#include "objects/stateHash.h"

namespace {

// The points scoreHit adds for a hit on the plain disc.
constexpr int circlePoints = 1;

}  // namespace

target::target(int x, int y, int colorType, int speed, int angle)
    : angle(angle),
      size(targetSize),
      vx(flight::velocityX(speed, angle)),
      vy(flight::velocityY(speed, angle)),
      alive(true),
      hit(false),
      color(0),
      colorType(colorType) {
    // In hundredths of a pixel, like vx and vy, so update adds them unscaled; a colorType outside
    // 1..3 leaves color at 0.
    this->x = x * 100;
    this->y = y * 100;
    setColorByType(colorType);
}

void target::update() {
    x += vx;
    y += vy;
    // Leaving the bounds only clears alive; the target keeps moving if update is called again.
    if (!flight::inBounds(x, y)) {
        alive = false;
    }
}

void target::draw() {
    // drawX and drawY truncate the hundredths to whole pixels.
    DrawDisc(drawX(), drawY(), size, color, 1);
    drawHitMark();
}

bool target::hitTest(int bx, int by, int r) {
    const int dx = flight::pixelOffset(x, bx);
    const int dy = flight::pixelOffset(y, by);
    // The sum of the two squares, not the square of the sum: about 31 pixels for r 8, not 38.
    if (dx * dx + dy * dy < r * r + size * size) {
        return scoreHit(circlePoints);
    }
    return false;
}

void target::paintCueColor(int cue) {
    if (cue >= 0 && cue < 6) {
        color = cueColors[cue];
    }
}

void target::setColorByType(int type) {
    switch (type) {
        case 1:
            color = RGBColor(210, 30, 30);
            break;
        case 2:
            color = RGBColor(30, 210, 30);
            break;
        case 3:
            color = RGBColor(30, 30, 210);
            break;
        default:
            break;
    }
}

void target::drawHitMark() const {
    if (hit) {
        DrawImageCentered(drawX(), drawY(), 1.0, 0.0, hitMarkImage, 1, 0);
    }
}

bool target::scoreHit(int points) {
    // Nothing here checks hit, so each call adds the points again; it always returns true for
    // hitTest to pass on.
    score += points;
    hit = true;
    return true;
}

void target::hashInto(stateHash& h, int points) const {
    // points comes first so that shapes with the same flight hash apart; color enters as its int
    // value.
    for (const int v : {points, x, y, vx, vy, angle, size, static_cast<int>(alive),
                        static_cast<int>(hit), static_cast<int>(color), colorType}) {
        h.add(v);
    }
}
