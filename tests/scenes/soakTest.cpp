// Twenty whole rounds of title, game and score in a row, as the scene loop runs them, with a
// player who never lets go of the left button: every scene must leave as many live pictures,
// sounds and fonts as it found, and the table on disk must stay a whole table. The sanitizer
// build runs this too, so a leak over the rounds shows there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/common.h"
#include "platform/headless/headless.h"
#include "scenes/hiScore.h"
#include "scenes/scenes.h"
#include "tests/scenes/gameLogReader.h"
#include "tests/support/gameFixture.h"

namespace {

constexpr int rounds = 20;
// Far more frames than any scene needs with this player; beyond them the player holds Escape so
// that a scene that never ends fails the test instead of hanging it.
constexpr int titleFrameLimit = 600;
constexpr int gameFrameLimit = 3400;
constexpr int scoreFrameLimit = 6000;
// Frames of count-up (a point every 8 frames, the tick each time) before the control is shot.
constexpr int scoreCountFrames = 400;

struct liveCounts {
    int images;
    int sounds;
    int fonts;
    bool operator==(const liveCounts&) const = default;
};

liveCounts countLive() {
    return {headless::liveImages(), headless::liveSounds(), headless::liveFonts()};
}

std::ostream& operator<<(std::ostream& os, const liveCounts& c) {
    return os << c.images << " images, " << c.sounds << " sounds, " << c.fonts << " fonts";
}

// Each scene's frames are counted from its own first frame.
class soakPlayer {
  public:
    void enterScene(int scene, int round) {
        this->scene = scene;
        this->round = round;
        firstFrame = headless::frameNumber();
        hunter = game_log::player();
    }

    headless::input next(int frame) {
        const int f = frame - firstFrame;
        headless::input in;
        if (scene == sceneGame) {
            // Aims at targets of the cue's colour and at the item, switching shades as the cue
            // asks; the left button stays down even between aims.
            in = hunter.next(frame);
            if (in.buttons != MouseRight) {
                in.buttons = MouseLeft;
            }
        } else if (scene == sceneTitle) {
            // Wanders over the start picture (300 x 110 about (400, 450)); now and then the
            // right button toggles the shade.
            in.mouseX = 260 + f * 37 % 280;
            in.mouseY = 400 + f * 13 % 100;
            in.buttons = MouseLeft | (f % 40 == 39 ? MouseRight : 0);
        } else if (round % 2 == 1 && f < scoreCountFrames) {
            // Every other round the count runs a while first: shots at the crowd.
            in.mouseX = 50 + f * 31 % 700;
            in.mouseY = 520 + f * 7 % 70;
            in.buttons = MouseLeft;
        } else {
            // Wanders over the control (180 x 70 in the top-right corner).
            in.mouseX = 630 + f * 29 % 160;
            in.mouseY = 5 + f * 11 % 60;
            in.buttons = MouseLeft;
        }
        in.escape = f >= frameLimit();
        return in;
    }

  private:
    int frameLimit() const {
        return scene == sceneTitle  ? titleFrameLimit
               : scene == sceneGame ? gameFrameLimit
                                    : scoreFrameLimit;
    }

    int scene = sceneTitle;
    int round = 0;
    int firstFrame = 0;
    game_log::player hunter;
};

std::vector<int> storedTable() {
    std::ifstream in(hiScoreFile, std::ios::binary);
    const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<int> table;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        std::uint32_t bits = 0;
        for (int i = 3; i >= 0; --i) {
            bits = bits << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        }
        table.push_back(static_cast<int>(bits));
    }
    EXPECT_EQ(bytes.size(), 20u);
    return table;
}

class soakTest : public testing_support::gameTest {};

TEST_F(soakTest, twentyRoundsOfShootingLeaveNothingBehind) {
    loadShared();
    const liveCounts baseline = countLive();
    ASSERT_GT(baseline.images, 0) << "the shared pictures did not load";
    soakPlayer player;
    headless::setScript([&](int frame) { return player.next(frame); });
    std::set<std::string> played;
    headless::setFrameHook([&](int, const std::vector<headless::call>& calls) {
        for (const headless::call& c : calls) {
            if (c.name == "StartSound") {
                played.insert(c.text);
            }
        }
    });
    void (*const scr[3])() = {titleScene, gameScene, scoreScene};
    const char* names[3] = {"title", "game", "score"};
    std::vector<int> scores;

    for (int round = 0; round < rounds; ++round) {
        for (int scene : {sceneTitle, sceneGame, sceneScore}) {
            ASSERT_EQ(sceneNo, scene) << "round " << round;
            player.enterScene(scene, round);
            scr[scene]();
            ASSERT_EQ(sceneNo, (scene + 1) % 3)
                << "round " << round << ": the " << names[scene] << " scene did not go on";
            ASSERT_EQ(countLive(), baseline)
                << "round " << round << ": after the " << names[scene] << " scene";
        }
        scores.push_back(score);
        const std::vector<int> table = storedTable();
        EXPECT_TRUE(std::is_sorted(table.rbegin(), table.rend())) << "round " << round;
    }
    // The player does score, so the score scene counts, ranks and applauds on the way.
    EXPECT_GT(*std::max_element(scores.begin(), scores.end()), 0);
    for (const char* sound :
         {"./sound/aim1.wav", "./sound/onepoint.wav", "./sound/count.wav", "./sound/clap.wav"}) {
        EXPECT_TRUE(played.contains(sound)) << sound << " never played";
    }
    for (auto& p : played)
        printf("%s\n", p.c_str());
}

}  // namespace
