// The frame being drawn, which holds the two rules of deferred drawing so that no drawing
// operation has to: ClearFrame's black is recorded before anything drawn over it (and only
// where the first opaque drawing leaves the screen open), and a texture the recording may use is
// destroyed only after the recording has been replayed.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/sdl/drawList.h"

namespace sdlkit {

class frameRecording {
  public:
    // ClearFrame: a new frame of a screen this large, its black owed.
    void begin(int screenW, int screenH);
    // The recording, for one drawing operation to add to. opaqueBox, when given, is the box the
    // drawing covers with opaque pixels from edge to edge: as the frame's first drawing it
    // spares the black under it.
    drawList& draw(const SDL_Rect* opaqueBox = nullptr);
    // A texture that is to go: destroyed now if the recording cannot use it, else after replay.
    void destroyAfterReplay(SDL_Texture* texture);
    // Issues the recording to the renderer, then destroys the textures waiting for it.
    void replay(SDL_Renderer* renderer);
    // The same for the whole frame at its present, into an image that keeps the last frame:
    // only where the two differ is drawn again (drawList::replayChanges).
    void replayChanges(SDL_Renderer* renderer, const SDL_Rect& bounds);
    // The image no longer holds the last frame shown: the next one is drawn whole.
    void forgetLastFrame() { recording_.forgetLastFrame(); }
    // Forgets the recording and destroys the waiting textures (the renderer is going away).
    void discard();

    // Something was drawn, or a frame begun, since the frame was last shown.
    bool changed() const { return changed_; }
    void shown() { changed_ = false; }

  private:
    void coverOpaque(const SDL_Rect& box);
    void destroyWaiting();

    drawList recording_;
    std::vector<SDL_Texture*> waiting_;
    int screenW_ = 0;
    int screenH_ = 0;
    bool blackOwed_ = false;
    bool changed_ = false;
};

}  // namespace sdlkit
