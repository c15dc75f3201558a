// The frame's recorded drawing, and its replay into the renderer.
#include "platform/sdl/drawList.h"

namespace sdlkit {
namespace {

// A number for each texture, kept in the texture itself: a texture made after another was
// freed may take its address, and must not pass for it when frames are compared.
std::uintptr_t serialOf(SDL_Texture* texture) {
    if (texture == nullptr) {
        return 0;
    }
    void* serial = SDL_GetTextureUserData(texture);
    if (serial == nullptr) {
        static std::uintptr_t next = 0;
        serial = reinterpret_cast<void*>(++next);
        SDL_SetTextureUserData(texture, serial);
    }
    return reinterpret_cast<std::uintptr_t>(serial);
}

}  // namespace

// The command is value-initialized, so it starts zeroed. The returned reference stays valid only
// until the next add, since emplace_back may move the vector's storage.
drawList::command& drawList::add(op what) {
    command& c = commands_.emplace_back();  // zeroed: no texture, SDL_BLENDMODE_NONE
    c.what = what;
    return c;
}

void drawList::clear(SDL_Color color) {
    add(op::clear).color = color;
}

// Offsets are applied while recording, so replay and frame comparison see final positions:
// {10,20,5,5} with dx 3 and dy -2 is stored as {13,18,5,5}. first is where this command's run
// begins in rects_.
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

// The triangle is untextured geometry with no indices. Its colours come from the vertices, and
// serialOf gives it serial 0.
void drawList::triangle(const SDL_Vertex (&corners)[3]) {
    texturedGeometry(nullptr, SDL_BLENDMODE_NONE, corners, 3, nullptr, 0);
}

void drawList::copy(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect* src,
                    const SDL_Rect& dest, double degrees, SDL_RendererFlip flip, bool smooth) {
    command& c = add(op::copy);
    c.texture = texture;
    c.textureSerial = serialOf(texture);
    c.blend = blend;
    c.smooth = smooth;
    // src is compared and used only when wholeSource is false, so a zeroed src never stands for a
    // real rectangle.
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
    c.textureSerial = serialOf(texture);
    c.blend = blend;
    c.smooth = smooth;
    c.first = static_cast<int>(vertices_.size());
    c.count = vertexCount;
    c.firstIndex = static_cast<int>(indices_.size());
    // With no indices, indexCount is stored as 0, so replay passes nullptr rather than pointing
    // into indices_.
    c.indexCount = indices != nullptr ? indexCount : 0;
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    if (indices != nullptr) {
        indices_.insert(indices_.end(), indices, indices + indexCount);
    }
}

void drawList::issue(SDL_Renderer* renderer, const command& c, bool clipped) const {
    // Each command sets its own state. Untextured ones set the draw colour and draw blend mode;
    // textured ones set the texture's blend mode and its scale mode, linear when smooth and
    // nearest otherwise.
    if (c.texture == nullptr) {
        SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_SetRenderDrawBlendMode(renderer, c.blend);
    } else {
        SDL_SetTextureBlendMode(c.texture, c.blend);
        SDL_SetTextureScaleMode(c.texture, c.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    switch (c.what) {
        case op::clear:
            if (clipped) {
                SDL_RenderFillRect(renderer, nullptr);  // a clear would ignore the clip
            } else {
                SDL_RenderClear(renderer);
            }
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
            // A nullptr centre in SDL_RenderCopyEx turns the picture about the middle of dest, the
            // same point the changed-area code assumes.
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
        issue(renderer, c, false);
    }
    // Only now_ is emptied; last_ is kept, but replayChanges will not compare against it while
    // lastKept_ is false.
    now_.clear();
    lastKept_ = false;  // part of a frame: the next one is drawn whole
}

// Both frames are emptied, so no recorded command keeps a texture pointer after the renderer is
// gone.
void drawList::discard() {
    now_.clear();
    last_.clear();
    lastKept_ = false;
}

void drawList::frame::clear() {
    // std::vector::clear keeps each vector's capacity, so recording the next frame reuses the
    // storage without reallocating.
    commands.clear();
    rects.clear();
    points.clear();
    vertices.clear();
    indices.clear();
}

}  // namespace sdlkit
