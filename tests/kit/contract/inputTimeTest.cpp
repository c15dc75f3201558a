// Input, time and text in every kit: a click or Escape tap between two frames is seen once,
// by the next frame; a wait never ends early by the kit's own clock; text formats the same way.
#include <string>

#include "tests/kit/contract/kitContract.h"

namespace contract {
namespace {

using inputTimeTest = kitContract;

TEST_F(inputTimeTest, AClickOrAnEscapeTapBetweenFramesIsSeenOnceByTheNextFrame) {
    const struct {
        const char* name;
        void (*tap)();
        int (*query)();
        int seen;
    } cases[] = {
        {"left", [] { clickBetweenFrames(MouseLeft); }, QueryMouseButtons, MouseLeft},
        {"right", [] { clickBetweenFrames(MouseRight); }, QueryMouseButtons, MouseRight},
        {"escape", tapEscapeBetweenFrames, [] { return KeyIsDown(KeyEscape); }, 1},
    };
    for (const auto& c : cases) {
        endFrame();
        EXPECT_EQ(c.query(), 0) << c.name;
        c.tap();
        endFrame();  // the frame in which it came and went
        EXPECT_EQ(c.query(), c.seen) << c.name;
        endFrame();
        EXPECT_EQ(c.query(), 0) << c.name;
    }
    EXPECT_EQ(KeyIsDown(KeyEscape + 1), 0);  // no other key is ever reported
}

TEST_F(inputTimeTest, AWaitNeverEndsEarlyByTheKitsOwnClock) {
    for (int ms : {1, 2, 5, 16}) {
        const int before = TickMs();
        EXPECT_EQ(WaitMs(ms), 0);
        EXPECT_GE(TickMs() - before, ms) << ms;
    }
    for (int ms : {0, -5}) {
        EXPECT_EQ(WaitMs(ms), 0) << ms;
    }
    EXPECT_GE(TickMs(), 0);
}

TEST_F(inputTimeTest, TextFormatsAlikeAndFontsStopAtTheLimit) {
    const int font = CreateFontToHandle(nullptr, 20, 3, -1, -1, -1, 0, -1, -1);
    ASSERT_NE(font, -1);
    ClearFrame();
    const char* noFormat = nullptr;
    EXPECT_EQ(DrawTextFontFormat(0, 0, RGBColor(9, 9, 9), font, noFormat), -1);
    EXPECT_EQ(DrawTextFontFormat(0, 0, RGBColor(9, 9, 9), font, "%d", 12345), 0);
    const std::string longText(2000, 'w');
    EXPECT_EQ(DrawTextFontFormat(0, 0, RGBColor(9, 9, 9), font, "%s", longText.c_str()), 0);
    EXPECT_EQ(DrawTextFont(0, 0, nullptr, RGBColor(9, 9, 9), font, 0, 0), -1);
    EXPECT_EQ(RGBColor(300, -1, 128), 0xFF0080u);

    int made = 1;
    while (CreateFontToHandle(nullptr, 12, 3, -1, -1, -1, 0, -1, -1) != -1 && made <= MaxFonts) {
        ++made;
    }
    EXPECT_EQ(made, MaxFonts);
    EXPECT_EQ(ReleaseFont(font), 0);
    EXPECT_NE(CreateFontToHandle(nullptr, 12, 3, -1, -1, -1, 0, -1, -1), -1);
    EXPECT_EQ(CreateFontToHandle(0, 0, 3, -1, -1, -1, 0, -1, -1), -1);  // no size, no font
}

}  // namespace
}  // namespace contract
