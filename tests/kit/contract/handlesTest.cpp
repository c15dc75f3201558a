// Handles in every kit: a valid one works, -1 and a released one do nothing and say -1, and a
// new handle never brings a released one back to life.
#include <functional>
#include <string>
#include <vector>

#include "tests/kit/contract/kitContract.h"
#include "tests/support/pngWriter.h"
#include "tests/support/wavWriter.h"

namespace contract {
namespace {

// The results of every operation on a handle.
using results = std::vector<int>;

// One row per kind of resource: make gives a new handle or -1, use runs three operations on a
// handle and returns their results in order, release returns 0 or -1. The loop below puts every
// kind through the same sequence.
struct handleKind {
    const char* name;
    std::function<int()> make;
    std::function<results(int)> use;
    std::function<int(int)> release;
};

// What use must return on a live handle and on a dead one; each holds three entries, one per
// operation in a kind's use.
const results allDone = {0, 0, 0};
const results allRefused = {-1, -1, -1};

class handlesTest : public kitContract {
  protected:
    // Both files sit in the test's scratch directory, so each test starts from its own copies.
    std::string picture() const { return dir.file("p.png"); }
    std::string sound() const { return dir.file("s.wav"); }
};

TEST_F(handlesTest, InvalidAndStaleHandlesDoNothingAndNewOnesNeverReviveThem) {
    ASSERT_TRUE(testing_support::writeSolidPng(picture(), 8, 4, 0xFF0000FFu));
    ASSERT_TRUE(testing_support::writeToneWav(sound(), 50));
    const std::string pictureFile = picture();
    const std::string soundFile = sound();
    const handleKind kinds[] = {
        {"picture", [&] { return LoadImageFile(pictureFile.c_str(), 0); },
         [](int h) {
             // Only the return value counts here; w and ht are just somewhere for the size to go.
             int w = 0, ht = 0;
             return results{QueryImageSize(h, &w, &ht), DrawImageCentered(9, 9, 1.0, 0.0, h, 1, 0),
                            DrawImageFourCorners(0, 0, 8, 0, 8, 4, 0, 4, h, 1)};
         },
         [](int h) { return ReleaseImage(h, 0); }},
        {"sound", [&] { return LoadSoundFile(soundFile.c_str(), 3, -1); },
         [](int h) {
             return results{SetSoundVolume(128, h), StartSound(h, 1, 1), HaltSound(h)};
         },
         [](int h) { return ReleaseSound(h, 0); }},
        {"font", [] { return CreateFontToHandle(nullptr, 20, 3, -1, -1, -1, 0, -1, -1); },
         [](int h) {
             // Two plain draws around one formatted draw, so the font kind also returns three
             // results.
             return results{DrawTextFont(5, 5, "12", RGBColor(1, 2, 3), h, 0, 0),
                            DrawTextFontFormat(5, 5, RGBColor(1, 2, 3), h, "%d", 12),
                            DrawTextFont(5, 5, "3", RGBColor(1, 2, 3), h, 0, 0)};
         },
         [](int h) { return ReleaseFont(h); }},
    };
    // Order per kind: live use, use and release of -1, release, a second release that must fail,
    // use of the stale handle, then a new handle that must differ from the stale one while the
    // stale one stays refused.
    for (const handleKind& kind : kinds) {
        ClearFrame();
        const int handle = kind.make();
        ASSERT_NE(handle, -1) << kind.name;
        EXPECT_EQ(kind.use(handle), allDone) << kind.name;
        EXPECT_EQ(kind.use(-1), allRefused) << kind.name;
        EXPECT_EQ(kind.release(-1), -1) << kind.name;
        EXPECT_EQ(kind.release(handle), 0) << kind.name;
        EXPECT_EQ(kind.release(handle), -1) << kind.name;
        EXPECT_EQ(kind.use(handle), allRefused) << kind.name;
        // If the kit handed the same number back, the stale check on the next line could not tell
        // a revived handle from a new one.
        const int next = kind.make();
        EXPECT_NE(next, handle) << kind.name;
        EXPECT_EQ(kind.use(handle), allRefused) << kind.name;
        EXPECT_EQ(kind.use(next), allDone) << kind.name;
        kind.release(next);
        // Ends the frame so drawing from this kind does not carry into the next kind's frame.
        endFrame();
    }
    // Preset to 7 so the test can see that a refused query leaves its outputs alone.
    int w = 7, h = 7;
    EXPECT_EQ(QueryImageSize(-1, &w, &h), -1);
    EXPECT_EQ(w, 7);  // untouched
    // Asking whether -1 is playing answers 0, not -1.
    EXPECT_EQ(SoundIsPlaying(-1), 0);
}

// Everything a kit hands out goes with the call that releases it all, and with PlatformEnd;
// until the next PlatformInit nothing loads.
TEST_F(handlesTest, ReleasesEndHandlesAndNothingLoadsWhileTheKitIsDown) {
    ASSERT_TRUE(testing_support::writeSolidPng(picture(), 8, 4, 0xFF0000FFu));
    ASSERT_TRUE(testing_support::writeToneWav(sound(), 50));
    // Two loads of the same file give two handles, and ReleaseAllImages must end both.
    const int images[2] = {LoadImageFile(picture().c_str(), 0),
                           LoadImageFile(picture().c_str(), 0)};
    const int sounds[2] = {LoadSoundFile(sound().c_str(), 1, -1),
                           LoadSoundFile(sound().c_str(), 2, -1)};
    // The font is untouched by the two release-all calls; only PlatformEnd has to end it, which is
    // checked after it.
    const int font = CreateFontToHandle(nullptr, 20, 3, -1, -1, -1, 0, -1, -1);
    EXPECT_EQ(ReleaseAllImages(0), 0);
    EXPECT_EQ(ReleaseAllSounds(0), 0);
    int w = 0, h = 0;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(QueryImageSize(images[i], &w, &h), -1);
        EXPECT_EQ(StartSound(sounds[i], 1, 1), -1);
    }
    EXPECT_EQ(PlatformEnd(), 0);
    EXPECT_EQ(DrawTextFont(0, 0, "x", 0, font, 0, 0), -1);
    EXPECT_EQ(LoadImageFile(picture().c_str(), 0), -1);
    EXPECT_EQ(LoadSoundFile(sound().c_str(), 1, -1), -1);
    EXPECT_EQ(CreateFontToHandle(nullptr, 20, 3, -1, -1, -1, 0, -1, -1), -1);
    EXPECT_EQ(StartMusicFile(sound().c_str(), 1), -1);
    EXPECT_EQ(PlatformEnd(), 0);  // twice is safe
    // A second session; the fixture's TearDown ends it.
    ASSERT_EQ(PlatformInit(), 0);
    EXPECT_NE(LoadImageFile(picture().c_str(), 0), -1);
    EXPECT_NE(LoadSoundFile(sound().c_str(), 1, -1), -1);
}

}  // namespace
}  // namespace contract
