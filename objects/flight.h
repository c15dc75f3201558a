// What every flying object shares: the velocity of a straight flight in whole degrees, the outer
// bounds past which a flyer is gone, and the whole-pixel offset of a hit test.
#pragma once

#include "app/trig.h"

namespace flight {

// Outer bounds in hundredths of a pixel, inclusive: well outside the field (0..680, 120..600),
// so a flyer of size 30 has vanished before it stops being alive.
constexpr int minX = -6000;
constexpr int maxX = 74000;
constexpr int minY = 6000;
constexpr int maxY = 66000;

// Hundredths of a pixel per frame, truncated toward zero. 90 degrees points up the screen, so
// the y part is negated: the tiny remainders of cos 90 and sin 180 truncate to 0.
inline int velocityX(int speed, int angle) {
    return static_cast<int>(trig::flightCos(angle) * (speed * 100));
}
inline int velocityY(int speed, int angle) {
    return static_cast<int>(trig::flightSin(angle) * (-speed * 100));
}

inline bool inBounds(int x, int y) {
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
}

// The offset of a bullet from an object in whole pixels: the difference is taken in hundredths
// and only then divided, truncating toward zero.
inline int pixelOffset(int from, int to) {
    return (to - from) / 100;
}

}  // namespace flight
