// The frame's recording with its black owed and its textures waiting for the replay.
#include "platform/sdl/frameRecording.h"

namespace sdlkit {
namespace {

constexpr SDL_Color black{0, 0, 0, 255};

}  // namespace

void frameRecording::begin(int screenW, int screenH) {
    screenW_ = screenW;
    screenH_ = screenH;
    blackOwed_ = true;
    changed_ = true;
}

drawList& frameRecording::draw(const SDL_Rect* opaqueBox) {
    if (opaqueBox != nullptr) {
        coverOpaque(*opaqueBox);
    }
    if (blackOwed_) {
        blackOwed_ = false;
        recording_.clear(black);
    }
    changed_ = true;
    return recording_;
}

// Most frames begin with a background over all or most of the screen, and clearing under it
// costs a full pass: the black goes only to the rows above and below a box as wide as the
// screen. Any other box leaves the black to be recorded whole.
void frameRecording::coverOpaque(const SDL_Rect& box) {
    if (!blackOwed_ || box.x > 0 || box.x + box.w < screenW_) {
        return;
    }
    blackOwed_ = false;
    const int bottom = box.y + box.h;
    const SDL_Rect open[2] = {{0, 0, screenW_, box.y}, {0, bottom, screenW_, screenH_ - bottom}};
    for (const SDL_Rect& rows : open) {
        if (rows.h > 0) {
            recording_.fillRects(black, &rows, 1);
        }
    }
}

void frameRecording::destroyAfterReplay(SDL_Texture* texture) {
    if (texture == nullptr) {
        return;
    }
    if (recording_.empty()) {
        SDL_DestroyTexture(texture);
        return;
    }
    waiting_.push_back(texture);
}

void frameRecording::replay(SDL_Renderer* renderer) {
    if (!recording_.empty()) {
        recording_.replay(renderer);
    }
    destroyWaiting();
}

void frameRecording::replayChanges(SDL_Renderer* renderer, const SDL_Rect& bounds) {
    recording_.replayChanges(renderer, bounds);
    destroyWaiting();
}

void frameRecording::discard() {
    recording_.discard();
    destroyWaiting();
    blackOwed_ = false;
    changed_ = false;
}

void frameRecording::destroyWaiting() {
    for (SDL_Texture* texture : waiting_) {
        SDL_DestroyTexture(texture);
    }
    waiting_.clear();
}

}  // namespace sdlkit
