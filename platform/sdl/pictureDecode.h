// A picture file read and decoded into what the SDL kit's textures are made from, on whichever
// thread: the pixels in the window's colour order, and what drawing it needs to know of them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/png/pngFile.h"

namespace sdlkit {

struct decodedPicture {
    bool read = false;     // the file could be read: bytes holds it
    bool decoded = false;  // and decoded: pixels holds it
    std::string why;       // why not, when either is false
    std::vector<std::uint8_t> bytes;
    kit::rgbaPicture pixels;  // B, G, R, A: the window's ARGB8888
    // The parts that are not wholly transparent, as runs of tiles; empty when that is all of it.
    // Drawn blended and unscaled, only these need drawing: the frame picture drawn over every
    // frame is a thin border round an empty middle, which a software renderer would otherwise
    // blend pixel by pixel.
    std::vector<SDL_Rect> visibleRuns;
    // Every pixel wholly opaque: blending it would give the same pixels as copying, at several
    // times the cost in a software renderer.
    bool opaque = false;
};

// A picture file and, when there was one beside it, its larger source (pic/large/).
struct decodedFiles {
    decodedPicture picture;
    std::optional<decodedPicture> large;
};

// The bytes of a file decoded; visible runs are found only when asked for.
decodedPicture decodeBytes(std::vector<std::uint8_t> bytes, bool findRuns);
// The file as it is now: read, and decoded unless its bytes are those `earlier` decoded, in
// which case that decode is taken (and earlier left empty).
decodedPicture decodeFileNow(const std::string& file, decodedPicture* earlier, bool findRuns);
// A picture file and its larger source, each read and decoded.
decodedFiles decodeFiles(const std::string& file);

}  // namespace sdlkit
