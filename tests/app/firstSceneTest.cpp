// The scene loop always begins with the title, whatever the scene number held before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/common.h"
#include "app/entry.h"
#include "platform/headless/headless.h"
#include "tests/support/gameFixture.h"
#include "tests/support/midiWriter.h"

namespace {

class firstSceneTest : public testing_support::gameTest {
  protected:
    firstSceneTest() : gameTest(false) {}
};

TEST_F(firstSceneTest, isTheTitleEvenWhenTheScoreSceneWasNext) {
    std::filesystem::create_directories("sound");
    testing_support::writeOneNoteMidi("sound/BGM.mp3");
    sceneNo = sceneScore;
    headless::setInput({.escape = true});
    std::vector<std::string> music;
    headless::setFrameHook([&](int, const std::vector<headless::call>& calls) {
        for (const headless::call& c : calls) {
            if (c.name == "StartMusicFile") {
                music.push_back(c.text);
            }
        }
    });
    EXPECT_EQ(runGame(), 0);
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.front(), "./sound/BGM.mp3");
}

}  // namespace
