// Rendered strings kept as textures between frames: the game draws the same labels and numbers
// every frame, and rendering a string costs far more than copying its texture.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace sdlkit {

class textCache {
  public:
    struct entry {
        SDL_Texture* texture = nullptr;  // nullptr for a string with nothing to draw
        int width = 0;
        int height = 0;
        unsigned lastUsed = 0;  // the frame count when it was last drawn
    };

    textCache() = default;
    textCache(const textCache&) = delete;
    textCache& operator=(const textCache&) = delete;
    // No clear() at exit: the renderer takes its textures with it, possibly before this runs.
    ~textCache() = default;

    // The entry for this string, marked as used in frame; nullptr when it is not cached.
    const entry* find(int font, std::uint32_t color, const char* text, unsigned frame);
    // Takes texture over (it may be nullptr) and returns its entry.
    const entry* add(int font, std::uint32_t color, const char* text, SDL_Texture* texture,
                     unsigned frame);
    // Frees the strings not drawn in the last keepFrames frames.
    void dropStale(unsigned frame);
    void dropFont(int font);
    void clear();

  private:
    static constexpr unsigned keepFrames = 120;  // about two seconds of frames
    static constexpr std::size_t maxEntries = 512;

    const std::string& keyOf(int font, std::uint32_t color, const char* text);
    static void release(const entry& e);
    void dropLeastRecent();

    std::unordered_map<std::string, entry> entries_;
    std::string key_;
};

}  // namespace sdlkit
