// The frame's recorded drawing, and its replay into the renderer.
#include "platform/sdl/drawList.h"

namespace sdlkit {

drawList::command& drawList::add(op what) {
    command& c = commands_.emplace_back();  // zeroed: no texture, SDL_BLENDMODE_NONE
    c.what = what;
    return c;
}

void drawList::clear(SDL_Color color) {
    add(op::clear).color = color;
}

void drawList::fillRects(SDL_Color color, const SDL_Rect* rects, int count, int dx, int dy) {
    command& c = add(op::fillRects);
    c.color = color;
    c.first = static_cast<int>(rects_.size());
    c.count = count;
    for (int i = 0; i < count; ++i) {
        rects_.push_back(SDL_Rect{rects[i].x + dx, rects[i].y + dy, rects[i].w, rects[i].h});
    }
}

void drawList::outlineRect(SDL_Color color, const SDL_Rect& box) {
    command& c = add(op::outlineRect);
    c.color = color;
    c.dest = box;
}

void drawList::lines(SDL_Color color, const SDL_Point* points, int count) {
    command& c = add(op::lines);
    c.color = color;
    c.first = static_cast<int>(points_.size());
    c.count = count;
    points_.insert(points_.end(), points, points + count);
}

void drawList::triangle(const SDL_Vertex (&corners)[3]) {
    texturedGeometry(nullptr, SDL_BLENDMODE_NONE, corners, 3, nullptr, 0);
}

void drawList::copy(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect* src,
                    const SDL_Rect& dest, double degrees, SDL_RendererFlip flip, bool smooth) {
    command& c = add(op::copy);
    c.texture = texture;
    c.blend = blend;
    c.smooth = smooth;
    c.wholeSource = src == nullptr;
    if (src != nullptr) {
        c.src = *src;
    }
    c.dest = dest;
    c.degrees = degrees;
    c.flip = flip;
}

void drawList::texturedGeometry(SDL_Texture* texture, SDL_BlendMode blend,
                                const SDL_Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount, bool smooth) {
    command& c = add(op::geometry);
    c.texture = texture;
    c.blend = blend;
    c.smooth = smooth;
    c.first = static_cast<int>(vertices_.size());
    c.count = vertexCount;
    c.firstIndex = static_cast<int>(indices_.size());
    c.indexCount = indices != nullptr ? indexCount : 0;
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    if (indices != nullptr) {
        indices_.insert(indices_.end(), indices, indices + indexCount);
    }
}

void drawList::issue(SDL_Renderer* renderer, const command& c) const {
    if (c.texture == nullptr) {
        SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_SetRenderDrawBlendMode(renderer, c.blend);
    } else {
        SDL_SetTextureBlendMode(c.texture, c.blend);
        SDL_SetTextureScaleMode(c.texture, c.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    switch (c.what) {
        case op::clear:
            SDL_RenderClear(renderer);
            break;
        case op::fillRects:
            SDL_RenderFillRects(renderer, &rects_[c.first], c.count);
            break;
        case op::outlineRect:
            SDL_RenderDrawRect(renderer, &c.dest);
            break;
        case op::lines:
            SDL_RenderDrawLines(renderer, &points_[c.first], c.count);
            break;
        case op::geometry:
            SDL_RenderGeometry(renderer, c.texture, &vertices_[c.first], c.count,
                               c.indexCount > 0 ? &indices_[c.firstIndex] : nullptr, c.indexCount);
            break;
        case op::copy: {
            const SDL_Rect* src = c.wholeSource ? nullptr : &c.src;
            if (c.degrees == 0.0 && c.flip == SDL_FLIP_NONE) {
                SDL_RenderCopy(renderer, c.texture, src, &c.dest);
            } else {
                SDL_RenderCopyEx(renderer, c.texture, src, &c.dest, c.degrees, nullptr, c.flip);
            }
            break;
        }
    }
}

void drawList::replay(SDL_Renderer* renderer) {
    for (const command& c : commands_) {
        issue(renderer, c);
    }
    discard();
}

void drawList::discard() {
    commands_.clear();
    rects_.clear();
    points_.clear();
    vertices_.clear();
    indices_.clear();
}

}  // namespace sdlkit
