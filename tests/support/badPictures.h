// Pictures at and beyond what the kits accept, shared by both kits' tests: the longest side that
// loads, one pixel more either way, an IHDR that claims 100000 x 100000, a 1-bit picture of
// too many pixels, and a cut and a corrupted picture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/pngWriter.h"
#include "tests/support/scratchDir.h"

namespace testing_support {

struct pictureCase {
    std::string file;
    int width;  // the size it loads with; 0 x 0 when the kit must refuse it
    int height;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes the cases into the folder and lists them.
inline std::vector<pictureCase> writePictureCases(const std::string& folder) {
    const std::string at = folder + "/";
    writeSolidPng(at + "widest.png", MaxImageSide, 1, 0xFF0000FFu);
    writeSolidPng(at + "tallest.png", 1, MaxImageSide, 0xFF0000FFu);
    writeSolidPng(at + "tooWide.png", MaxImageSide + 1, 1, 0xFF0000FFu);
    writeSolidPng(at + "tooTall.png", 1, MaxImageSide + 1, 0xFF0000FFu);
    writeBytes(at + "claimsHuge.png",
               readBytes(sourceDir() + "/tests/fuzz/corpus/png/huge-claim.png"));
    // 8 KB of 1-bit data that is honestly there, but 256 MiB once unpacked to RGBA.
    writeBytes(at + "oneBitSquare.png",
               readBytes(sourceDir() + "/tests/fuzz/corpus/png/onebit-8192-square.png"));
    std::vector<std::uint8_t> noise(64 * 64 * 4);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<std::uint8_t>(i * 7919 % 251);  // compresses badly: a long IDAT
    }
    writePng(at + "whole.png", 64, 64, noise);
    const std::string whole = readBytes(at + "whole.png");
    writeBytes(at + "cut.png", whole.substr(0, whole.size() / 2));
    std::string corrupt = whole;
    corrupt.replace(corrupt.size() / 2, 16, "corrupt corrupt!");
    writeBytes(at + "corrupt.png", corrupt);
    return {{at + "widest.png", MaxImageSide, 1},
            {at + "tallest.png", 1, MaxImageSide},
            {at + "whole.png", 64, 64},
            {at + "tooWide.png", 0, 0},
            {at + "tooTall.png", 0, 0},
            {at + "claimsHuge.png", 0, 0},
            {at + "oneBitSquare.png", 0, 0},
            {at + "cut.png", 0, 0},
            {at + "corrupt.png", 0, 0}};
}

// Writes the cases into the folder and loads each through the kit the test links: the refused
// ones give -1, the others their true size. Returns how many loaded.
inline int expectPictureCasesLoadAsTheyShould(const std::string& folder) {
    int loaded = 0;
    for (const pictureCase& c : writePictureCases(folder)) {
        const int image = LoadImageFile(c.file.c_str(), 0);
        if (c.width == 0) {
            EXPECT_EQ(image, -1) << c.file;
            continue;
        }
        ++loaded;
        int w = -1, h = -1;
        EXPECT_NE(image, -1) << c.file;
        EXPECT_EQ(QueryImageSize(image, &w, &h), 0) << c.file;
        EXPECT_EQ(w, c.width) << c.file;
        EXPECT_EQ(h, c.height) << c.file;
    }
    return loaded;
}

}  // namespace testing_support
