// The SDL kit's shapes: clearing, rectangles, discs and triangles in one opaque colour, drawn
// into the drawing screen.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdlState.h"

using sdlkit::state;

namespace {

SDL_Color toSdl(Color color) {
    return SDL_Color{static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8),
                     static_cast<Uint8>(color), 255};
}

// The frame's drawing list, ready for a shape, or nullptr when the kit is down. opaqueBox: what
// the shape covers with opaque pixels, when it is a box.
sdlkit::drawList* pen(const SDL_Rect* opaqueBox = nullptr) {
    return state().up ? &state().frame.draw(opaqueBox) : nullptr;
}

constexpr std::size_t maxKeptDiscs = 256;  // a caller drawing every size cannot grow it forever

// floor(sqrt(n)) exactly, for n >= 0.
int isqrt(long long n) {
    auto root = static_cast<long long>(std::sqrt(static_cast<double>(n)));
    while (root * root > n) {
        --root;
    }
    while ((root + 1) * (root + 1) <= n) {
        ++root;
    }
    return static_cast<int>(root);
}

void addSpan(std::vector<SDL_Rect>& spans, int left, int right, int y) {
    if (left <= right) {
        spans.push_back(SDL_Rect{left, y, right - left + 1, 1});
    }
}

// The pixels whose centres lie within r + 1/2 of the disc's: (r + 1/2)^2 = r^2 + r + 1/4, and
// the squared distances of pixel centres are whole, so r^2 + r is the limit. Within r alone, the
// top, bottom, left and right rows would be a lone pixel each.
long long discLimit(int r) {
    return static_cast<long long>(r) * r + r;
}

// The disc's rows; the outline keeps those pixels that lie outside the disc of radius r - 1.
std::vector<SDL_Rect> discSpans(int x, int y, int r, bool fill) {
    std::vector<SDL_Rect> spans;
    const long long outer = discLimit(r);
    const long long inner = discLimit(r - 1);
    for (int dy = -r; dy <= r; ++dy) {
        const long long dy2 = static_cast<long long>(dy) * dy;
        const int half = isqrt(outer - dy2);
        const int hole = fill || r == 0 || dy2 > inner ? -1 : isqrt(inner - dy2);
        if (hole < 0) {
            addSpan(spans, x - half, x + half, y + dy);
        } else {
            addSpan(spans, x - half, x - hole - 1, y + dy);
            addSpan(spans, x + hole + 1, x + half, y + dy);
        }
    }
    return spans;
}

}  // namespace

int ClearFrame() {
    sdlkit::waitWhileInBackground();
    sdlkit::beginFrame();
    return state().up ? 0 : -1;
}

int DrawRectangle(int x1, int y1, int x2, int y2, Color color, int fill) {
    if (!state().up) {
        return -1;
    }
    const SDL_Rect box{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    if (box.w == 0 || box.h == 0) {
        return 0;  // SDL would still draw a line for an empty box
    }
    sdlkit::drawList* drawing = pen(fill != 0 ? &box : nullptr);
    const auto& s = sdlkit::state();
    const bool wholeScreen = box.x <= 0 && box.y <= 0 && box.x + box.w >= s.screenWidth &&
                             box.y + box.h >= s.screenHeight;
    if (fill != 0 && wholeScreen) {
        drawing->clear(toSdl(color));  // the same opaque pixels; a clear is far cheaper than a fill
    } else if (fill != 0) {
        drawing->fillRects(toSdl(color), &box, 1);
    } else {
        drawing->outlineRect(toSdl(color), box);
    }
    return 0;
}

int DrawDisc(int x, int y, int r, Color color, int fill) {
    if (r < 0) {
        return 0;
    }
    sdlkit::drawList* drawing = pen();
    if (drawing == nullptr) {
        return -1;
    }
    // Every bullet and round target is one of a few sizes: their rows are worked out once.
    static std::map<std::pair<int, bool>, std::vector<SDL_Rect>> shapes;
    if (shapes.size() >= maxKeptDiscs) {
        shapes.clear();
    }
    auto [shape, added] = shapes.try_emplace({r, fill != 0});
    if (added) {
        shape->second = discSpans(0, 0, r, fill != 0);
    }
    const std::vector<SDL_Rect>& spans = shape->second;
    drawing->fillRects(toSdl(color), spans.data(), static_cast<int>(spans.size()), x, y);
    return 0;
}

int DrawTri(int x1, int y1, int x2, int y2, int x3, int y3, Color color, int fill) {
    sdlkit::drawList* drawing = pen();
    if (drawing == nullptr) {
        return -1;
    }
    const SDL_Color c = toSdl(color);
    if (fill == 0) {
        const SDL_Point outline[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x1, y1}};
        drawing->lines(c, outline, 4);
        return 0;
    }
    auto vertex = [c](int x, int y) {
        return SDL_Vertex{{static_cast<float>(x), static_cast<float>(y)}, c, {0, 0}};
    };
    drawing->triangle({vertex(x1, y1), vertex(x2, y2), vertex(x3, y3)});
    return 0;
}
