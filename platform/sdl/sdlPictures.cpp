// The SDL kit's pictures: PNG files decoded by the shared decoder into RGBA textures, kept in a
// handle table, and drawn centred, scaled and turned, or stretched over four corners.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/handleTable.h"
#include "platform/common/largeSource.h"
#include "platform/common/loadFailures.h"
#include "platform/platform.h"
#include "platform/sdl/decodeAhead.h"
#include "platform/sdl/pictureDecode.h"
#include "platform/sdl/sdlState.h"

using sdlkit::state;

namespace {

struct picture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::vector<SDL_Rect> visibleRuns;  // see decodedPicture
    bool opaque = false;
    // The larger source drawn when the picture is shown larger than itself, or nullptr.
    SDL_Texture* large = nullptr;
    int largeWidth = 0;
    int largeHeight = 0;
};

// The texture that shows the picture best at w x h pixels, and its size.
struct textureSize {
    SDL_Texture* texture;
    int width;
    int height;
};
textureSize sourceFor(const picture& pic, int w, int h) {
    if (pic.large != nullptr && (w > pic.width || h > pic.height)) {
        return {pic.large, pic.largeWidth, pic.largeHeight};
    }
    return {pic.texture, pic.width, pic.height};
}

// True when the picture's rows stay rows of the screen: placed, stretched and perhaps mirrored,
// but not turned.
bool alongTheAxes(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return y1 == y2 && x2 == x3 && y3 == y4 && x4 == x1 && x1 != x2 && y1 != y4;
}

using pictureTable = kit::handleTable<picture>;

pictureTable& pictures() {
    static auto* table = new pictureTable;  // never destroyed: the kit may end at exit
    return *table;
}

const picture* findPicture(int image) {
    return pictures().find(image);
}

// A picture about to be drawn, how (with its alpha or copied as it is), and where it is recorded.
struct drawnPicture {
    const picture* pic;
    SDL_BlendMode blend;
    sdlkit::drawList* recording;
};

// The picture ready to draw, or no value when there is nothing to draw. area, when given, is the
// rectangle that the drawing will fill from edge to edge.
std::optional<drawnPicture> pictureToDraw(int image, int trans, const SDL_Rect* area = nullptr) {
    const picture* pic = state().up ? findPicture(image) : nullptr;
    if (pic == nullptr) {
        return std::nullopt;
    }
    const bool blend = trans != 0 && !pic->opaque;
    sdlkit::drawList& recording = state().frame.draw(blend ? nullptr : area);
    return drawnPicture{pic, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE, &recording};
}

SDL_Vertex texturedVertex(int x, int y, float u, float v) {
    return SDL_Vertex{{static_cast<float>(x), static_cast<float>(y)}, {255, 255, 255, 255}, {u, v}};
}

// A blended texture of decoded pixels (in the window's order), or nullptr.
SDL_Texture* makeTexture(const kit::rgbaPicture& decoded) {
    SDL_Texture* texture =
        SDL_CreateTexture(state().renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC,
                          decoded.width, decoded.height);
    if (texture == nullptr) {
        return nullptr;
    }
    if (SDL_UpdateTexture(texture, nullptr, decoded.pixels.data(), decoded.width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// The picture's larger source, when there is one beside it: one that cannot be used is said
// once and the picture is drawn from its own file. earlier: its decode ahead, if any.
void addLargeSource(picture& pic, const char* file, sdlkit::decodedPicture* earlier) {
    const std::string path = kit::largeSourcePath(file);
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        return;
    }
    const sdlkit::decodedPicture decoded = sdlkit::decodeFileNow(path, earlier, false);
    if (!decoded.decoded) {
        kit::reportLoadFailure("larger picture", path.c_str(), decoded.why);
        return;
    }
    if (decoded.pixels.width <= pic.width || decoded.pixels.height <= pic.height) {
        kit::reportLoadFailure("larger picture", path.c_str(),
                               "not larger than " + std::string(file));
        return;
    }
    pic.opaque = pic.opaque && decoded.opaque;
    pic.large = makeTexture(decoded.pixels);
    pic.largeWidth = decoded.pixels.width;
    pic.largeHeight = decoded.pixels.height;
}

void destroyTextures(const picture& pic) {
    state().frame.destroyAfterReplay(pic.texture);
    if (pic.large != nullptr) {
        state().frame.destroyAfterReplay(pic.large);
    }
}

}  // namespace

void HintImageFiles(const char* const files[], int count) {
    if (files != nullptr && count > 0) {
        sdlkit::decodeAhead(files, count);
    }
}

// Answers from the file as it is now: a decode made ahead is taken only when the file's bytes
// are still those it decoded.
int LoadImageFile(const char* file, int /*flags*/) {
    if (!state().up) {
        return -1;
    }
    if (file == nullptr) {
        kit::reportLoadFailure("picture", file, "no file named");
        return -1;
    }
    std::optional<sdlkit::decodedFiles> ahead = sdlkit::takeDecodedAhead(file);
    sdlkit::decodedPicture decoded =
        sdlkit::decodeFileNow(file, ahead ? &ahead->picture : nullptr, true);
    if (!decoded.decoded) {
        kit::reportLoadFailure("picture", file, decoded.why);
        return -1;
    }
    picture pic{nullptr, decoded.pixels.width, decoded.pixels.height,
                std::move(decoded.visibleRuns), decoded.opaque};
    pic.texture = makeTexture(decoded.pixels);
    if (pic.texture == nullptr) {
        return -1;
    }
    addLargeSource(pic, file, ahead && ahead->large ? &*ahead->large : nullptr);
    return pictures().add(std::move(pic));
}

int QueryImageSize(int image, int* w, int* h) {
    const picture* pic = findPicture(image);
    if (pic == nullptr || w == nullptr || h == nullptr) {
        return -1;
    }
    *w = pic->width;
    *h = pic->height;
    return 0;
}

int ReleaseImage(int image, int /*flags*/) {
    const picture* pic = findPicture(image);
    if (pic == nullptr) {
        return -1;
    }
    destroyTextures(*pic);
    pictures().erase(image);
    return 0;
}

int ReleaseAllImages(int /*flags*/) {
    for (auto& [handle, pic] : pictures()) {
        destroyTextures(pic);
    }
    pictures().clear();
    return 0;
}

int DrawImageCentered(int x, int y, double scale, double angle, int image, int trans, int flip) {
    const auto drawn = pictureToDraw(image, trans);
    if (!drawn) {
        return -1;
    }
    const picture* pic = drawn->pic;
    // Whole pixels, so that every renderer puts an unturned picture on the same pixels: an odd
    // width centres on the middle column, an even one has one more column left of x.
    const int w = static_cast<int>(std::lround(pic->width * scale));
    const int h = static_cast<int>(std::lround(pic->height * scale));
    const SDL_Rect dest{x - w / 2, y - h / 2, w, h};
    // SDL turns clockwise on screen for a positive angle in degrees, as the game means it.
    const double degrees = angle * 180.0 / std::numbers::pi;
    // Scaled or turned, the picture is filtered smoothly; otherwise its pixels stay exact.
    const textureSize source = sourceFor(*pic, w, h);
    const bool smooth = w != source.width || h != source.height || degrees != 0.0;
    drawn->recording->copy(source.texture, drawn->blend, nullptr, dest, degrees,
                           flip != 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE, smooth);
    return 0;
}

int DrawImageFourCorners(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int image,
                         int trans) {
    const bool along = alongTheAxes(x1, y1, x2, y2, x3, y3, x4, y4);
    const SDL_Rect dest{std::min(x1, x2), std::min(y1, y4), std::abs(x2 - x1), std::abs(y4 - y1)};
    const auto drawn = pictureToDraw(image, trans, along ? &dest : nullptr);
    if (!drawn) {
        return -1;
    }
    const picture* pic = drawn->pic;
    if (along) {
        // A plain copy, which a software renderer does row by row instead of pixel by pixel
        // through triangles.
        const int flip = (x2 < x1 ? SDL_FLIP_HORIZONTAL : 0) | (y4 < y1 ? SDL_FLIP_VERTICAL : 0);
        const bool unscaled = dest.w == pic->width && dest.h == pic->height;
        if (trans != 0 && unscaled && flip == 0 && !pic->visibleRuns.empty()) {
            for (const SDL_Rect& run : pic->visibleRuns) {
                const SDL_Rect part{x1 + run.x, y1 + run.y, run.w, run.h};
                drawn->recording->copy(pic->texture, drawn->blend, &run, part);
            }
            return 0;
        }
        const textureSize source = sourceFor(*pic, dest.w, dest.h);
        drawn->recording->copy(source.texture, drawn->blend, nullptr, dest, 0.0,
                               static_cast<SDL_RendererFlip>(flip),
                               dest.w != source.width || dest.h != source.height);
        return 0;
    }
    // Four triangles round the middle rather than two: SDL's software renderer takes two
    // triangles that make an upright rectangle for a plain copy, which loses a quarter turn.
    const float middleX = (x1 + x2 + x3 + x4) / 4.0f;
    const float middleY = (y1 + y2 + y3 + y4) / 4.0f;
    const SDL_Vertex corners[5] = {
        texturedVertex(x1, y1, 0, 0), texturedVertex(x2, y2, 1, 0), texturedVertex(x3, y3, 1, 1),
        texturedVertex(x4, y4, 0, 1),
        SDL_Vertex{{middleX, middleY}, {255, 255, 255, 255}, {0.5f, 0.5f}}};
    const int triangles[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    drawn->recording->texturedGeometry(pic->texture, drawn->blend, corners, 5, triangles, 12, true);
    return 0;
}
