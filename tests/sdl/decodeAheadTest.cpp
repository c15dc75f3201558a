// Pictures named to HintImageFiles and decoded ahead on the kit's workers: each still loads
// exactly as it would unnamed, from the file as it is when loaded, and what is never loaded is
// freed by PlatformEnd, however far its decode has come.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/sdl/sdlFixture.h"
#include "tests/support/badPictures.h"
#include "tests/support/pngWriter.h"

namespace sdl_tests {
namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

// RGBA noise, different for each seed, that packs badly: its decode takes a while.
std::vector<std::uint8_t> noise(int width, int height, unsigned seed) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<std::uint8_t>((i * 7919 + seed * 104729) % 251);
    }
    return rgba;
}

class decodeAheadTest : public sdlKitTest {
  protected:
    void hint(const std::vector<std::string>& files) {
        std::vector<const char*> names;
        for (const std::string& f : files) {
            names.push_back(f.c_str());
        }
        HintImageFiles(names.data(), static_cast<int>(names.size()));
    }
    // The drawing screen with the picture drawn at the given scale (its larger source drawn when
    // there is one and the scale asks for it), or empty when it did not load.
    std::vector<std::uint32_t> drawn(int image, double scale) {
        if (image == -1) {
            return {};
        }
        ClearFrame();
        DrawImageCentered(400, 300, scale, 0.0, image, 1, 0);
        DrawImageCentered(100, 100, 1.0, 0.3, image, 0, 1);
        return screen();
    }
    struct loaded {
        int width = -1;
        int height = -1;
        std::vector<std::uint32_t> atOne;
        std::vector<std::uint32_t> atThree;
    };
    loaded load(const std::string& file) {
        loaded got;
        const int image = LoadImageFile(file.c_str(), 0);
        QueryImageSize(image, &got.width, &got.height);
        got.atOne = drawn(image, 1.0);
        got.atThree = drawn(image, 3.0);
        ReleaseImage(image);
        return got;
    }
};

// Every picture of the kit's edge cases, a picture with a larger source beside it and one that
// is missing: named ahead (before the kit starts, as the game names them), each loads with the
// answer, size and pixels it has unnamed.
TEST_F(decodeAheadTest, NamedPicturesLoadAsTheyDoUnnamed) {
    std::vector<std::string> files;
    for (const testing_support::pictureCase& c : testing_support::writePictureCases(dir.path())) {
        files.push_back(c.file);
    }
    ASSERT_TRUE(testing_support::writePng(dir.file("framed.png"), 20, 10, noise(20, 10, 1)));
    std::filesystem::create_directory(dir.file("large"));
    ASSERT_TRUE(testing_support::writePng(dir.file("large/framed.png"), 60, 30, noise(60, 30, 2)));
    files.push_back(dir.file("framed.png"));
    files.push_back(dir.file("missing.png"));

    std::vector<loaded> unnamed;
    for (const std::string& f : files) {
        unnamed.push_back(load(f));
    }
    PlatformEnd();
    hint(files);
    ASSERT_EQ(PlatformInit(), 0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const loaded named = load(files[i]);
        EXPECT_EQ(named.width, unnamed[i].width) << files[i];
        EXPECT_EQ(named.height, unnamed[i].height) << files[i];
        EXPECT_TRUE(named.atOne == unnamed[i].atOne) << files[i];
        EXPECT_TRUE(named.atThree == unnamed[i].atThree) << files[i];
    }
    EXPECT_EQ(sdlkit::decodesAheadHeld(), 0u);
}

// A file changed between its naming and its loading answers as it is when loaded: good or
// corrupt, bigger or gone. Whether the worker read it before or after the change does not
// matter; the wait makes "before" the usual case.
TEST_F(decodeAheadTest, AFileChangedAfterItWasNamedLoadsAsItIsNow) {
    ASSERT_TRUE(testing_support::writePng(dir.file("good.png"), 4, 4, noise(4, 4, 3)));
    ASSERT_TRUE(testing_support::writePng(dir.file("other.png"), 9, 2, noise(9, 2, 4)));
    const std::string good = readBytes(dir.file("good.png"));
    std::string corrupt = good;
    corrupt.replace(good.size() / 2, 8, "corrupt!");
    const struct {
        const char* name;
        std::string before;  // "" : no file
        std::string after;
        int width;  // as loaded; 0: refused
    } cases[] = {{"turnsCorrupt.png", good, corrupt, 0},
                 {"turnsGood.png", corrupt, good, 4},
                 {"grows.png", good, readBytes(dir.file("other.png")), 9},
                 {"goes.png", good, "", 0},
                 {"comes.png", "", good, 4}};
    std::vector<std::string> files;
    for (const auto& c : cases) {
        files.push_back(dir.file(c.name));
        if (!c.before.empty()) {
            writeBytes(files.back(), c.before);
        }
    }
    hint(files);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const auto& c : cases) {
        std::filesystem::remove(dir.file(c.name));
        if (!c.after.empty()) {
            writeBytes(dir.file(c.name), c.after);
        }
    }
    for (const auto& c : cases) {
        const int image = LoadImageFile(dir.file(c.name).c_str(), 0);
        int w = 0, h = 0;
        QueryImageSize(image, &w, &h);
        EXPECT_EQ(image == -1, c.width == 0) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
    }
}

// Named and never loaded, whether still waiting, being decoded or done: PlatformEnd frees them
// all and the workers with them; releasing the pictures leaves the decodes alone; a name given
// twice is decoded once.
TEST_F(decodeAheadTest, WhatIsNeverLoadedIsFreedByPlatformEnd) {
    std::vector<std::string> files;
    for (unsigned i = 0; i < 6; ++i) {
        files.push_back(dir.file("big" + std::to_string(i) + ".png"));
        ASSERT_TRUE(testing_support::writePng(files.back(), 600, 400, noise(600, 400, i)));
    }
    hint(files);
    hint({files[0], files[1]});
    EXPECT_EQ(sdlkit::decodesAheadHeld(), files.size());
    const int first = LoadImageFile(files[0].c_str(), 0);
    EXPECT_NE(first, -1);
    EXPECT_EQ(sdlkit::decodesAheadHeld(), files.size() - 1);
    ReleaseAllImages(0);
    EXPECT_EQ(sdlkit::decodesAheadHeld(), files.size() - 1);
    PlatformEnd();
    EXPECT_EQ(sdlkit::decodesAheadHeld(), 0u);

    // Ended at once, the first decodes still under way.
    hint(files);
    PlatformEnd();
    EXPECT_EQ(sdlkit::decodesAheadHeld(), 0u);
    ASSERT_EQ(PlatformInit(), 0);
    const int again = LoadImageFile(files[5].c_str(), 0);
    int w = 0, h = 0;
    EXPECT_EQ(QueryImageSize(again, &w, &h), 0);
    EXPECT_EQ(w, 600);
}

}  // namespace
}  // namespace sdl_tests
