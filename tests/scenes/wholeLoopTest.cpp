// One whole round of the program with the project's own pictures and sounds: the title, a game
// played by a scripted player, the score scene, and back to the title. The table on disk holds
// the player's score in its place, and every scene gives back all it loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <vector>

#include "app/common.h"
#include "scenes/scenes.h"
#include "tests/scenes/gameLogReader.h"
#include "tests/support/gameFixture.h"

namespace {

struct liveCounts {
    int images, sounds, fonts;
    bool operator==(const liveCounts&) const = default;
};

liveCounts counts() {
    return {headless::liveImages(), headless::liveSounds(), headless::liveFonts()};
}

// Runs one scene with a script whose frame numbers start at 0 with the scene's first frame.
void runScene(void (*scene)(), std::function<headless::input(int)> script) {
    const int first = headless::frameNumber();
    headless::setScript([=](int frame) { return script(frame - first); });
    scene();
}

std::vector<std::int32_t> readTable() {
    std::ifstream in("HiScore.dat", std::ios::binary);
    std::vector<std::int32_t> table;
    unsigned char bytes[4];
    while (in.read(reinterpret_cast<char*>(bytes), 4)) {
        table.push_back(static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                  static_cast<std::uint32_t>(bytes[3]) << 24));
    }
    return table;
}

// The shot lands 30 frames after it is fired: fire once on the point, at the given frames.
headless::input shootAt(int x, int y, int frame, std::initializer_list<int> fireFrames) {
    const bool fire = std::find(fireFrames.begin(), fireFrames.end(), frame) != fireFrames.end();
    return {.mouseX = x, .mouseY = y, .buttons = fire ? MouseLeft : 0};
}

class wholeLoopTest : public testing_support::gameTest {};

TEST_F(wholeLoopTest, titleGameScoreAndBackStoreTheScoreAndReleaseEverything) {
    loadShared();
    const liveCounts shared = counts();
    ASSERT_GT(shared.images, 0) << "the project's pictures are missing";

    runScene(titleScene, [](int f) { return shootAt(400, 450, f, {0}); });
    ASSERT_EQ(sceneNo, sceneGame);
    EXPECT_EQ(counts(), shared);

    game_log::player player;
    runScene(gameScene, [&](int f) { return player.next(f); });
    ASSERT_EQ(sceneNo, sceneScore);
    EXPECT_EQ(counts(), shared);
    const int played = score;
    EXPECT_GT(played, 0);

    // The first landing on the control settles the count, the second returns to the title.
    runScene(scoreScene, [](int f) { return shootAt(710, 30, f, {10, 60}); });
    ASSERT_EQ(sceneNo, sceneTitle);
    EXPECT_EQ(counts(), shared);

    std::vector<std::int32_t> expected = {30, 25, 20, 15, 10, played};
    std::stable_sort(expected.begin(), expected.end(), std::greater<>());
    expected.pop_back();
    EXPECT_EQ(readTable(), expected);

    runScene(titleScene, [](int f) { return headless::input{.escape = f >= 5}; });
    EXPECT_EQ(sceneNo, sceneQuit);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(counts(), shared);
}

}  // namespace
