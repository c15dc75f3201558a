// PNG decoding shared by the SDL kit and the test kit, so a picture has the same size and pixels
// in the tests as in the game. (The page's pictures the browser decodes.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct rgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, R G B A, rows top first
};

// Reads a PNG file of any colour type into straight (not premultiplied) RGBA. False for a
// missing, unreadable, corrupt or non-PNG file, one wider or taller than maxSide or of more
// than MaxImagePixels pixels, one whose compressed data is too short to hold the pixels its
// header claims, or when memory runs out; why, when given, then says which in a few words.
bool decodePngFile(const char* path, int maxSide, rgbaPicture& out, std::string* why = nullptr);

// Reads the whole of a file that could be a picture the kit takes, for decodePngMemory: false for
// a missing or unreadable file, one that is not a regular file, or one larger than any picture of
// at most maxSide could be; why, when given, then says which.
bool readPictureFile(const char* path, int maxSide, std::vector<std::uint8_t>& bytes,
                     std::string* why = nullptr);

// The same from bytes in memory (the fuzz target and the file path share it).
bool decodePngMemory(const void* data, std::size_t size, int maxSide, rgbaPicture& out,
                     std::string* why = nullptr);

}  // namespace kit
