// The common ground of the replay tests: a whole round played by a scripted player through
// runGame, the kit's call log of every frame, and recording or replaying a run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/common.h"
#include "app/entry.h"
#include "platform/headless/headless.h"
#include "platform/journal/journal.h"
#include "platform/journal/journalFormat.h"
#include "tests/scenes/gameLogReader.h"
#include "tests/support/gameFixture.h"

namespace replay_tests {

using frameLogs = std::vector<std::vector<headless::call>>;

constexpr unsigned seed = 4242;

// Plays from the title through the game and the score scene back to the title, where it holds
// Escape; endGameAt >= 0 holds Escape in that frame of the game instead. The frame numbers of a
// scene start when the scene number changes.
class roundPlayer {
  public:
    explicit roundPlayer(int endGameAt = -1) : endGameAt(endGameAt) {}

    headless::input next(int frame) {
        if (sceneNo != scene) {
            scene = sceneNo;
            first = frame;
            titles += scene == sceneTitle ? 1 : 0;
        }
        const int f = frame - first;
        if (frame == 0) {
            return {.mouseX = 0, .mouseY = 0};  // where a real kit's mouse starts
        }
        if (scene == sceneGame) {
            return endGameAt >= 0 && f >= endGameAt ? headless::input{.escape = true}
                                                    : player.next(f);
        }
        if (scene == sceneScore) {
            return shootAt(710, 30, f == 10 || f == 60);  // settle the count, then leave
        }
        return titles == 1 ? shootAt(400, 450, f == 1) : headless::input{.escape = f >= 5};
    }

  private:
    static headless::input shootAt(int x, int y, bool fire) {
        return {.mouseX = x, .mouseY = y, .buttons = fire ? MouseLeft : 0};
    }

    int endGameAt;
    int scene = -1;
    int first = 0;
    int titles = 0;
    game_log::player player;
};

// Runs the program over the headless kit (the journal as it stands) and keeps every frame's log.
inline frameLogs runLogged(headless::script script) {
    headless::reset();
    frameLogs logs;
    headless::setFrameHook(
        [&logs](int, const std::vector<headless::call>& calls) { logs.push_back(calls); });
    headless::setScript(std::move(script));
    EXPECT_EQ(runGame(seed), 0);
    headless::setFrameHook(nullptr);
    return logs;
}

inline frameLogs recordRound(const std::string& path, roundPlayer player) {
    std::string error;
    EXPECT_TRUE(journal::startRecording("test", path.c_str(), error)) << error;
    frameLogs logs = runLogged([&player](int frame) { return player.next(frame); });
    journal::stop();
    return logs;
}

// Replays with a kit whose own input is the script (the real Escape and window close).
inline frameLogs replay(const std::string& path, headless::script script = nullptr) {
    std::string error;
    EXPECT_TRUE(journal::startReplay("test", path.c_str(), error)) << error;
    frameLogs logs = runLogged(script ? std::move(script) : [](int) { return headless::input{}; });
    journal::stop();
    return logs;
}

inline std::string describe(const headless::call& c) {
    std::string text = c.name + "(";
    for (const double a : c.args) {
        text += std::to_string(a) + ",";
    }
    return text + c.text + ")";
}

// The first frame whose calls differ, shown call by call; "" when the runs are alike. keep says
// which calls count.
inline std::string firstDifference(const frameLogs& a, const frameLogs& b,
                                   bool (*keep)(const headless::call&)) {
    auto kept = [keep](const std::vector<headless::call>& calls) {
        std::vector<std::string> out;
        for (const headless::call& c : calls) {
            if (keep(c)) {
                out.push_back(describe(c));
            }
        }
        return out;
    };
    for (std::size_t f = 0; f < std::min(a.size(), b.size()); ++f) {
        const auto ca = kept(a[f]);
        const auto cb = kept(b[f]);
        if (ca != cb) {
            auto at = std::mismatch(ca.begin(), ca.end(), cb.begin(), cb.end());
            return "frame " + std::to_string(f) + ": " +
                   (at.first == ca.end() ? "(nothing)" : *at.first) + " against " +
                   (at.second == cb.end() ? "(nothing)" : *at.second);
        }
    }
    return a.size() == b.size()
               ? ""
               : "frames " + std::to_string(a.size()) + " against " + std::to_string(b.size());
}

inline bool everyCall(const headless::call&) {
    return true;
}

inline bool drawing(const headless::call& c) {
    return c.name.starts_with("Draw") || c.name == "ClearFrame";
}

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class replayTest : public testing_support::gameTest {
  protected:
    void TearDown() override { journal::stop(); }
};

}  // namespace replay_tests
