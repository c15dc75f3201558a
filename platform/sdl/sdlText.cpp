// The SDL kit's text: fonts of the default sans-serif face sized by their cell height, drawn
// without smoothing, and a cache of the strings drawn every frame.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>

#include "platform/common/handleTable.h"
#include "platform/common/loadFailures.h"
#include "platform/platform.h"
#include "platform/sdl/sdlState.h"
#include "platform/sdl/sdlTestAccess.h"
#include "platform/sdl/textCache.h"

using sdlkit::state;

namespace {

// The light face is what the game asks for (weight 300): Open Sans Light (fonts-open-sans, which
// ./play installs), whose digits stay open and even when drawn large. Without it, fontconfig's
// lightest sans-serif, which may be thinner (DejaVu's is ExtraLight, 200). Each font also keeps
// the regular sans-serif face for strings with signs the light face lacks.
constexpr const char* lightFamily = "Open Sans";
constexpr const char* lightPattern = "Open Sans:weight=light";
constexpr const char* anyLightPattern = "sans-serif:weight=light";
constexpr const char* regularPattern = "sans-serif";

struct font {
    TTF_Font* light = nullptr;
    TTF_Font* regular = nullptr;
};

struct fontTable {
    kit::handleTable<font> byHandle;
    bool engineUp = false;
};

// Never destroyed, like the cache: the kit may end at exit, after static objects are gone.
fontTable& fonts() {
    static auto* table = new fontTable;
    return *table;
}

sdlkit::textCache& cache() {
    static auto* texts = new sdlkit::textCache;
    return *texts;
}

// The file that fontconfig picks for a pattern, or "" when it has none; with a family, "" also
// when fontconfig can only offer another family in its place.
std::string matchFontFile(const char* pattern, const char* family = nullptr) {
    if (!FcInit()) {
        return "";
    }
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (wanted == nullptr) {
        return "";
    }
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    std::string path;
    FcChar8* file = nullptr;
    FcChar8* matched = nullptr;
    const bool familyFits =
        family == nullptr ||
        (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
         std::string(reinterpret_cast<const char*>(matched)) == family);
    if (familyFits && match != nullptr &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        path = reinterpret_cast<const char*>(file);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(wanted);
    return path;
}

const std::string& faceFile(bool light) {
    static const std::string lightFile = [] {
        const std::string chosen = matchFontFile(lightPattern, lightFamily);
        return chosen.empty() ? matchFontFile(anyLightPattern) : chosen;
    }();
    static const std::string regularFile = matchFontFile(regularPattern);
    return light ? lightFile : regularFile;
}

// Opens a face and searches the size at which its cell (TTF_FontHeight) is cellHeight pixels.
// Whole point sizes at 72 dpi step the height by more than a pixel and miss some heights, so the
// search runs over the resolution at a tiny point size, where one step is a fraction of a pixel:
// it finds the largest size whose cell is not higher than asked, which is exactly as high.
TTF_Font* openSized(const std::string& file, int cellHeight) {
    constexpr int tinyPoints = 2;
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), tinyPoints);
    if (f == nullptr) {
        return nullptr;
    }
    auto heightAt = [f](unsigned dpi) {
        TTF_SetFontSizeDPI(f, tinyPoints, dpi, dpi);
        return TTF_FontHeight(f);
    };
    unsigned low = 1;                                        // its cell is not too high
    unsigned high = 72u * 2u * cellHeight / tinyPoints + 1;  // too high: over twice the size
    while (high - low > 1) {
        const unsigned middle = low + (high - low) / 2;
        (heightAt(middle) <= cellHeight ? low : high) = middle;
    }
    heightAt(low);
    return f;
}

bool hasEveryGlyph(TTF_Font* f, const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0) {
        Uint32 codepoint = *bytes++;
        int extra = codepoint >= 0xF0 ? 3 : codepoint >= 0xE0 ? 2 : codepoint >= 0xC0 ? 1 : 0;
        codepoint &= extra == 0 ? 0x7F : 0x3F >> extra;
        for (; extra > 0 && (*bytes & 0xC0) == 0x80; --extra) {
            codepoint = codepoint << 6 | (*bytes++ & 0x3F);
        }
        if (!TTF_GlyphIsProvided32(f, codepoint)) {
            return false;
        }
    }
    return true;
}

SDL_Texture* renderText(const font& f, const char* text, Color color) {
    TTF_Font* face = f.regular == nullptr || hasEveryGlyph(f.light, text) ? f.light : f.regular;
    const SDL_Color c{static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8),
                      static_cast<Uint8>(color), 255};
    SDL_Surface* surface = TTF_RenderUTF8_Solid(face, text, c);
    if (surface == nullptr) {
        return nullptr;  // empty text has nothing to draw
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(state().renderer, surface);
    SDL_FreeSurface(surface);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    return texture;
}

void closeFont(font& f) {
    TTF_CloseFont(f.light);
    if (f.regular != nullptr) {
        TTF_CloseFont(f.regular);
    }
}

}  // namespace

namespace sdlkit {

void closeText() {
    cache().clear();
    auto& table = fonts();
    for (auto& [handle, f] : table.byHandle) {
        closeFont(f);
    }
    table.byHandle.clear();
    if (table.engineUp) {
        TTF_Quit();
        table.engineUp = false;
    }
}

void dropStaleText() {
    cache().dropStale(state().framesShown);
}

int fontCellHeight(int handle) {
    const font* f = fonts().byHandle.find(handle);
    return f == nullptr ? -1 : TTF_FontHeight(f->light);
}

std::string fontFaceName(int handle) {
    const font* f = fonts().byHandle.find(handle);
    if (f == nullptr) {
        return "";
    }
    const char* family = TTF_FontFaceFamilyName(f->light);
    const char* style = TTF_FontFaceStyleName(f->light);
    return std::string(family ? family : "") + " " + (style ? style : "");
}

}  // namespace sdlkit

int CreateFontToHandle(const char* /*face*/, int size, int /*thick*/, int /*type*/, int /*charset*/,
                       int /*edge*/, int /*italic*/, int /*slot*/, int /*id*/) {
    auto& table = fonts();
    if (!state().up || size <= 0 || static_cast<int>(table.byHandle.size()) >= MaxFonts) {
        return -1;
    }
    if (!table.engineUp) {
        table.engineUp = TTF_Init() == 0;
    }
    font f;
    f.light = openSized(faceFile(true), size);
    if (f.light == nullptr) {
        kit::reportLoadFailure(
            "font", faceFile(true).empty() ? lightPattern : faceFile(true).c_str(),
            faceFile(true).empty() ? "fontconfig names no file for it" : TTF_GetError());
        return -1;
    }
    if (faceFile(false) != faceFile(true)) {
        f.regular = openSized(faceFile(false), size);
    }
    return table.byHandle.add(f);
}

int ReleaseFont(int handle) {
    font* f = fonts().byHandle.find(handle);
    if (f == nullptr) {
        return -1;
    }
    cache().dropFont(handle);
    closeFont(*f);
    fonts().byHandle.erase(handle);
    return 0;
}

int DrawTextFont(int x, int y, const char* text, Color color, int handle, Color /*edgeColor*/,
                 int /*vertical*/) {
    const font* found = fonts().byHandle.find(handle);
    if (!state().up || found == nullptr || text == nullptr) {
        return -1;
    }
    const font& f = *found;
    const auto* entry = cache().find(handle, color, text, state().framesShown);
    if (entry == nullptr) {
        entry = cache().add(handle, color, text, renderText(f, text, color), state().framesShown);
    }
    if (entry->texture != nullptr) {
        const SDL_Rect dest{x, y, entry->width, entry->height};
        state().frame.draw().copy(entry->texture, SDL_BLENDMODE_BLEND, nullptr, dest);
    }
    return 0;
}
