// Reading and decoding the SDL kit's pictures, apart from the kit's state so that workers can do
// it: the decoder's R, G, B, A put in the window's order, the visible runs and opacity found.
#include "platform/sdl/pictureDecode.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/common/largeSource.h"
#include "platform/platform.h"

namespace sdlkit {
namespace {

constexpr int tileSide = 32;

bool tileVisible(const kit::rgbaPicture& p, int left, int top) {
    for (int y = top; y < std::min(top + tileSide, p.height); ++y) {
        for (int x = left; x < std::min(left + tileSide, p.width); ++x) {
            if (p.pixels[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3] != 0) {
                return true;
            }
        }
    }
    return false;
}

// Joins each run to the one right above it when they span the same columns: a border down the
// side is then one call instead of one a row, and every call costs the frame's own time.
std::vector<SDL_Rect> stackRuns(const std::vector<SDL_Rect>& rowRuns) {
    std::vector<SDL_Rect> stacked;
    for (const SDL_Rect& run : rowRuns) {
        auto above = std::find_if(stacked.begin(), stacked.end(), [&run](const SDL_Rect& r) {
            return r.x == run.x && r.w == run.w && r.y + r.h == run.y;
        });
        if (above != stacked.end()) {
            above->h += run.h;
        } else {
            stacked.push_back(run);
        }
    }
    return stacked;
}

std::vector<SDL_Rect> findVisibleRuns(const kit::rgbaPicture& p) {
    std::vector<SDL_Rect> runs;
    bool anyHidden = false;
    for (int top = 0; top < p.height; top += tileSide) {
        const int h = std::min(tileSide, p.height - top);
        for (int left = 0; left < p.width; left += tileSide) {
            if (!tileVisible(p, left, top)) {
                anyHidden = true;
                continue;
            }
            const int w = std::min(tileSide, p.width - left);
            SDL_Rect* last = runs.empty() ? nullptr : &runs.back();
            if (last != nullptr && last->y == top && last->x + last->w == left) {
                last->w += w;  // one call for a row of neighbouring tiles
            } else {
                runs.push_back(SDL_Rect{left, top, w, h});
            }
        }
    }
    return anyHidden ? stackRuns(runs) : std::vector<SDL_Rect>{};
}

bool allOpaque(const kit::rgbaPicture& p) {
    for (std::size_t i = 3; i < p.pixels.size(); i += 4) {
        if (p.pixels[i] != 255) {
            return false;
        }
    }
    return true;
}

// The decoder gives bytes R, G, B, A; the window's image holds its colours in the order of
// ARGB8888. Kept in that order, a picture blends onto the window through SDL's fast path for
// like colour layouts instead of taking every pixel apart: the title's frame takes a quarter
// fewer instructions. A whole pixel at a time, which the compiler does several at once.
void toWindowOrder(kit::rgbaPicture& p) {
    std::uint8_t* bytes = p.pixels.data();
    const std::size_t count = p.pixels.size() / 4;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, bytes + i * 4, 4);
        // Little-endian R G B A is 0xAABBGGRR; B G R A is 0xAARRGGBB.
        pixel = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
        std::memcpy(bytes + i * 4, &pixel, 4);
    }
}

}  // namespace

decodedPicture decodeBytes(std::vector<std::uint8_t> bytes, bool findRuns) {
    decodedPicture out;
    out.read = true;
    out.bytes = std::move(bytes);
    out.decoded = kit::decodePngMemory(out.bytes.data(), out.bytes.size(), MaxImageSide, out.pixels,
                                       &out.why);
    if (out.decoded) {
        if (findRuns) {
            out.visibleRuns = findVisibleRuns(out.pixels);
        }
        out.opaque = allOpaque(out.pixels);
        toWindowOrder(out.pixels);
    }
    return out;
}

decodedPicture decodeFileNow(const std::string& file, decodedPicture* earlier, bool findRuns) {
    std::vector<std::uint8_t> bytes;
    decodedPicture failed;
    if (!kit::readPictureFile(file.c_str(), MaxImageSide, bytes, &failed.why)) {
        return failed;
    }
    if (earlier != nullptr && earlier->read && earlier->bytes == bytes) {
        return std::move(*earlier);
    }
    return decodeBytes(std::move(bytes), findRuns);
}

decodedFiles decodeFiles(const std::string& file) {
    decodedFiles out{decodeFileNow(file, nullptr, true), std::nullopt};
    const std::string large = kit::largeSourcePath(file.c_str());
    std::error_code ignored;
    if (out.picture.decoded && std::filesystem::exists(large, ignored)) {
        out.large = decodeFileNow(large, nullptr, false);
    }
    return out;
}

}  // namespace sdlkit
