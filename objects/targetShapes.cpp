// The square and the triangle: their drawing, their hit tests and their points.
#include <cstdlib>

#include "app/trig.h"
#include "objects/flight.h"
#include "objects/target.h"

namespace {

constexpr int squarePoints = 2;
constexpr int trianglePoints = 4;
constexpr int vertexCount = 3;

int squared(int v) {
    return v * v;
}

}  // namespace

void targetSquare::draw() {
    const int cx = drawX();
    const int cy = drawY();
    DrawRectangle(cx - size, cy - size, cx + size, cy + size, color, 1);
    drawHitMark();
}

bool targetSquare::hitTest(int bx, int by, int r) {
    const int dx = flight::pixelOffset(x, bx);
    const int dy = flight::pixelOffset(y, by);
    const int reach = size + r;
    if (std::abs(dx) < reach && std::abs(dy) < reach) {
        return scoreHit(squarePoints);
    }
    return false;
}

targetTriangle::offset targetTriangle::vertexOffset(int i) const {
    const int degrees = angle + 120 * i;
    return {static_cast<int>(trig::flightCos(degrees) * size),
            static_cast<int>(trig::flightSin(degrees) * size)};
}

void targetTriangle::draw() {
    const int cx = drawX();
    const int cy = drawY();
    int xx[vertexCount];
    int yy[vertexCount];
    for (int i = 0; i < vertexCount; ++i) {
        const offset o = vertexOffset(i);
        xx[i] = cx - o.x;
        yy[i] = cy - o.y;
    }
    DrawTri(xx[0], yy[0], xx[1], yy[1], xx[2], yy[2], color, 1);
    drawHitMark();
}

// Three stages of circles that cover the triangle: one round the centre, then one halfway to
// each vertex, then one three quarters of the way. The first that hits ends the test.
bool targetTriangle::hitTest(int bx, int by, int r) {
    const int dx = flight::pixelOffset(x, bx);
    const int dy = flight::pixelOffset(y, by);
    // Only the centre circle includes its limit.
    if (squared(dx) + squared(dy) <= squared(r) + squared(size / 2)) {
        return scoreHit(trianglePoints);
    }
    for (int i = 0; i < vertexCount; ++i) {
        const offset o = vertexOffset(i);
        if (squared(dx + o.x / 2) + squared(dy + o.y / 2) < squared(r) + squared(size / 4)) {
            return scoreHit(trianglePoints);
        }
    }
    for (int i = 0; i < vertexCount; ++i) {
        const offset o = vertexOffset(i);
        const int ex = dx + (o.x * 3) / 4;
        const int ey = dy + (o.y * 3) / 4;
        if (squared(ex) + squared(ey) < squared(r) + squared(size / 8)) {
            return scoreHit(trianglePoints);
        }
    }
    return false;
}
