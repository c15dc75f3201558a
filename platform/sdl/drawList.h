// The frame's drawing, recorded as the game asks for it and handed to the renderer when the
// frame is shown, inside the wait that ends it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace sdlkit {

// Recording a call costs a few nanoseconds; the renderer's own bookkeeping for it costs about a
// microsecond, and more right after a wait, with cold caches. Every microsecond between a
// frame noting its start and its wait makes the frame that much longer, so the renderer hears
// of the frame only when it is shown. Draw colour, blend modes and textures are set per call on
// replay, so the renderer's state between calls never leaks into a later one.
class drawList {
  public:
    drawList() = default;
    drawList(const drawList&) = delete;  // its members refer into its own frame
    drawList& operator=(const drawList&) = delete;
    void clear(SDL_Color color);
    void fillRects(SDL_Color color, const SDL_Rect* rects, int count, int dx = 0, int dy = 0);
    void outlineRect(SDL_Color color, const SDL_Rect& box);
    void lines(SDL_Color color, const SDL_Point* points, int count);
    void triangle(const SDL_Vertex (&corners)[3]);
    // src nullptr copies the whole texture. Smooth filters the texture's pixels where they are
    // scaled or turned; otherwise each lands on whole pixels, unchanged.
    void copy(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect* src, const SDL_Rect& dest,
              double degrees = 0.0, SDL_RendererFlip flip = SDL_FLIP_NONE, bool smooth = false);
    void texturedGeometry(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices,
                          int vertexCount, const int* indices, int indexCount, bool smooth = false);

    bool empty() const { return commands_.empty(); }
    // Issues every recorded call to the renderer, in order, and empties the list.
    void replay(SDL_Renderer* renderer);
    // The same for a whole frame drawn into an image that still holds the last frame replayed
    // this way, whose drawing area is bounds: only where the two frames' drawing differs is
    // drawn again. The first time, or after forgetLastFrame, all of it is drawn.
    void replayChanges(SDL_Renderer* renderer, const SDL_Rect& bounds);
    // The image no longer holds the last frame: another target, a new size, a frame split.
    void forgetLastFrame() { lastKept_ = false; }
    // Forgets what was recorded (the renderer is going away).
    void discard();

  private:
    enum class op : std::uint8_t { clear, fillRects, outlineRect, lines, geometry, copy };
    struct command {
        op what;
        SDL_BlendMode blend;
        SDL_Color color;
        SDL_Texture* texture;
        std::uintptr_t textureSerial;  // tells a texture from a later one at the same address
        SDL_Rect src;
        SDL_Rect dest;
        double degrees;
        SDL_RendererFlip flip;
        bool wholeSource;
        bool smooth;
        int first;  // into rects_, points_ or vertices_
        int count;
        int firstIndex;  // into indices_
        int indexCount;
    };

    // A recorded frame: the commands and what they point into.
    struct frame {
        std::vector<command> commands;
        std::vector<SDL_Rect> rects;
        std::vector<SDL_Point> points;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        void clear();
    };

    command& add(op what);
    void issue(SDL_Renderer* renderer, const command& c, bool clipped) const;
    // Where this frame's drawing differs from the last one's, within bounds; empty when nowhere.
    SDL_Rect changedArea(const SDL_Rect& bounds) const;

    // Compares command i of this frame with command j of the last, payload included.
    bool sameAsLast(std::size_t i, std::size_t j) const;
    // Where a command of a frame draws, within bounds.
    static SDL_Rect area(const frame& f, const command& c, const SDL_Rect& bounds);
    void keepAsLast();

    frame now_;
    std::vector<command>& commands_ = now_.commands;
    std::vector<SDL_Rect>& rects_ = now_.rects;
    std::vector<SDL_Point>& points_ = now_.points;
    std::vector<SDL_Vertex>& vertices_ = now_.vertices;
    std::vector<int>& indices_ = now_.indices;
    frame last_;
    bool lastKept_ = false;
};

}  // namespace sdlkit
