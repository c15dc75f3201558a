// The text cache: one texture per font, colour and string, aged by frames.
#include "platform/sdl/textCache.h"

#include <algorithm>
#include <charconv>

#include "platform/sdl/sdlState.h"

namespace sdlkit {

// Built in a buffer kept between calls: the game looks up a dozen strings every frame, and a
// fresh string for each would be a heap allocation each.
const std::string& textCache::keyOf(int font, std::uint32_t color, const char* text) {
    char number[16];
    key_.clear();
    key_.append(number, std::to_chars(number, number + sizeof number, font).ptr);
    key_ += ':';
    key_.append(number, std::to_chars(number, number + sizeof number, color).ptr);
    key_ += ':';
    key_ += text;
    return key_;
}

void textCache::release(const entry& e) {
    state().frame.destroyAfterReplay(e.texture);  // this frame may have drawn it
}

const textCache::entry* textCache::find(int font, std::uint32_t color, const char* text,
                                        unsigned frame) {
    auto it = entries_.find(keyOf(font, color, text));
    if (it == entries_.end()) {
        return nullptr;
    }
    it->second.lastUsed = frame;
    return &it->second;
}

const textCache::entry* textCache::add(int font, std::uint32_t color, const char* text,
                                       SDL_Texture* texture, unsigned frame) {
    if (entries_.size() >= maxEntries) {
        dropLeastRecent();
    }
    entry e{texture, 0, 0, frame};
    if (texture != nullptr) {
        SDL_QueryTexture(texture, nullptr, nullptr, &e.width, &e.height);
    }
    auto [it, added] = entries_.insert_or_assign(keyOf(font, color, text), e);
    return &it->second;
}

void textCache::dropStale(unsigned frame) {
    std::erase_if(entries_, [frame](auto& item) {
        if (frame - item.second.lastUsed <= keepFrames) {
            return false;
        }
        release(item.second);
        return true;
    });
}

void textCache::dropFont(int font) {
    const std::string prefix = std::to_string(font) + ':';
    std::erase_if(entries_, [&prefix](auto& item) {
        if (!item.first.starts_with(prefix)) {
            return false;
        }
        release(item.second);
        return true;
    });
}

void textCache::dropLeastRecent() {
    auto oldest = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
        return a.second.lastUsed < b.second.lastUsed;
    });
    if (oldest != entries_.end()) {
        release(oldest->second);
        entries_.erase(oldest);
    }
}

void textCache::clear() {
    for (auto& [key, e] : entries_) {
        release(e);
    }
    entries_.clear();
}

}  // namespace sdlkit
