// Drawing only what changed: a frame is compared with the last one drawn into the same image,
// and replayed whole but clipped to where the two differ. The title's frame changes only under
// the crosshair and the shots, so the CPU blends a few thousand pixels instead of the whole
// screen's pictures.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/drawList.h"

namespace sdlkit {
namespace {

template <typename T>
bool sameRange(const std::vector<T>& a, int aFirst, const std::vector<T>& b, int bFirst,
               int count) {
    return count == 0 || std::memcmp(&a[aFirst], &b[bFirst], sizeof(T) * count) == 0;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

void grow(SDL_Rect& area, bool& any, const SDL_Rect& more) {
    if (more.w <= 0 || more.h <= 0) {
        return;
    }
    if (!any) {
        area = more;
        any = true;
        return;
    }
    SDL_UnionRect(&area, &more, &area);
}

// The smallest rectangle round points, a pixel wider each way for edges that round outwards.
template <typename P, typename X, typename Y>
SDL_Rect around(const P* points, int count, X x, Y y) {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (int i = 0; i < count; ++i) {
        left = std::min(left, x(points[i]));
        right = std::max(right, x(points[i]));
        top = std::min(top, y(points[i]));
        bottom = std::max(bottom, y(points[i]));
    }
    if (count == 0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    const int l = static_cast<int>(std::floor(left)) - 1;
    const int t = static_cast<int>(std::floor(top)) - 1;
    return SDL_Rect{l, t, static_cast<int>(std::ceil(right)) + 2 - l,
                    static_cast<int>(std::ceil(bottom)) + 2 - t};
}

}  // namespace

bool drawList::sameAsLast(std::size_t i, std::size_t j) const {
    const command& a = commands_[i];
    const command& b = last_.commands[j];
    if (a.what != b.what || a.blend != b.blend || a.texture != b.texture ||
        a.textureSerial != b.textureSerial || a.flip != b.flip || a.degrees != b.degrees ||
        a.wholeSource != b.wholeSource || a.count != b.count || a.indexCount != b.indexCount ||
        std::memcmp(&a.color, &b.color, sizeof a.color) != 0 || !sameRect(a.dest, b.dest) ||
        (!a.wholeSource && !sameRect(a.src, b.src))) {
        return false;
    }
    switch (a.what) {
        case op::fillRects:
            return sameRange(rects_, a.first, last_.rects, b.first, a.count);
        case op::lines:
            return sameRange(points_, a.first, last_.points, b.first, a.count);
        case op::geometry:
            return sameRange(vertices_, a.first, last_.vertices, b.first, a.count) &&
                   sameRange(indices_, a.firstIndex, last_.indices, b.firstIndex, a.indexCount);
        default:
            return true;
    }
}

SDL_Rect drawList::area(const frame& f, const command& c, const SDL_Rect& bounds) {
    SDL_Rect box{0, 0, 0, 0};
    bool any = false;
    switch (c.what) {
        case op::clear:
            return bounds;
        case op::fillRects:
            for (int i = 0; i < c.count; ++i) {
                grow(box, any, f.rects[c.first + i]);
            }
            return box;
        case op::outlineRect:
            return c.dest;
        case op::lines:
            return around(
                &f.points[c.first], c.count, [](const SDL_Point& p) { return float(p.x); },
                [](const SDL_Point& p) { return float(p.y); });
        case op::geometry:
            return around(
                &f.vertices[c.first], c.count, [](const SDL_Vertex& v) { return v.position.x; },
                [](const SDL_Vertex& v) { return v.position.y; });
        case op::copy:
            if (c.degrees == 0.0) {
                return c.dest;
            }
            {
                // Turned about its centre: within the circle through its corners.
                const int r = static_cast<int>(std::ceil(std::hypot(c.dest.w, c.dest.h) / 2)) + 1;
                const int cx = c.dest.x + c.dest.w / 2;
                const int cy = c.dest.y + c.dest.h / 2;
                return SDL_Rect{cx - r, cy - r, 2 * r + 1, 2 * r + 1};
            }
    }
    return bounds;
}

SDL_Rect drawList::changedArea(const SDL_Rect& bounds) const {
    // The frames are compared from both ends: a shot added or gone shifts the commands after
    // it, and only the ones between the common start and the common end count as changed.
    const std::size_t now = commands_.size();
    const std::size_t last = last_.commands.size();
    std::size_t head = 0;
    while (head < now && head < last && sameAsLast(head, head)) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < now - head && tail < last - head && sameAsLast(now - 1 - tail, last - 1 - tail)) {
        ++tail;
    }
    SDL_Rect changed{0, 0, 0, 0};
    bool any = false;
    for (std::size_t i = head; i < now - tail; ++i) {
        grow(changed, any, area(now_, commands_[i], bounds));
    }
    for (std::size_t j = head; j < last - tail; ++j) {
        grow(changed, any, area(last_, last_.commands[j], bounds));
    }
    SDL_Rect within{0, 0, 0, 0};
    if (any && !SDL_IntersectRect(&changed, &bounds, &within)) {
        within = SDL_Rect{0, 0, 0, 0};
    }
    return within;
}

void drawList::replayChanges(SDL_Renderer* renderer, const SDL_Rect& bounds) {
    if (!lastKept_) {
        for (const command& c : commands_) {
            issue(renderer, c, false);
        }
    } else {
        const SDL_Rect changed = changedArea(bounds);
        if (changed.w > 0 && changed.h > 0) {
            SDL_RenderSetClipRect(renderer, &changed);
            for (const command& c : commands_) {
                issue(renderer, c, true);
            }
            SDL_RenderSetClipRect(renderer, nullptr);
        }
    }
    keepAsLast();
}

void drawList::keepAsLast() {
    std::swap(now_, last_);
    now_.clear();
    lastKept_ = true;
}

}  // namespace sdlkit
