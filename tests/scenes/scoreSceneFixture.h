// The score scene's test fixture: pictures and sounds of known size in a scratch folder, a run
// of the scene that keeps what every frame showed, and readers of the high-score file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/common.h"
#include "platform/headless/headless.h"
#include "scenes/hiScore.h"
#include "scenes/scenes.h"
#include "tests/support/gameFixture.h"
#include "tests/support/pngWriter.h"
#include "tests/support/wavWriter.h"

namespace score_scene_testing {

namespace fs = std::filesystem;
using table = std::array<int, 6>;
using stored = std::array<int, 5>;

constexpr int controlWidth = 160;  // the fixture's step.png and once.png
constexpr int controlHeight = 60;
constexpr int controlX = 800 - controlWidth / 2;  // the middle of the control
constexpr int controlY = controlHeight / 2;
constexpr int landingDelay = 31;  // a shot fired in frame F lands on the control in frame F + 31

constexpr int safetyFrames = 2000;  // far beyond any count-up of these tests

constexpr int scrX[6] = {400, 200, 640, 266, 533, 685};
constexpr int scrY[6] = {60, 150, 205, 400, 410, 420};

// What one frame showed and played, read back from the kit's call log.
struct frameView {
    table shown{};        // the six entries as their digits read
    int place = -1;       // where the mark stands: the player's entry
    std::string control;  // the control picture drawn
    int ticks = 0;        // count.wav starts
    int claps = 0;        // clap.wav starts
    int player() const { return place >= 0 ? shown[place] : -1; }
};

inline bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Adds one printed digit to the entry whose row and column it sits in.
inline void readDigit(const headless::call& c, frameView& view) {
    const int x = static_cast<int>(c.args[0]);
    const int y = static_cast<int>(c.args[1]);
    for (int i = 0; i < 6; ++i) {
        if (y != scrY[i]) {
            continue;
        }
        const int weight = x == scrX[i] ? 1 : x == scrX[i] - 45 ? 10 : x == scrX[i] - 90 ? 100 : 0;
        view.shown[i] += weight * std::stoi(c.text);
    }
}

inline frameView viewOf(const std::vector<headless::call>& calls) {
    frameView view;
    for (const headless::call& c : calls) {
        if (c.name == "DrawText") {
            readDigit(c, view);
        } else if (c.name == "DrawImageCentered" && endsWith(c.text, "goko.png")) {
            for (int i = 0; i < 6; ++i) {
                if (c.args[0] == scrX[i] && c.args[1] == scrY[i] + 40) {
                    view.place = i;
                }
            }
        } else if (c.name == "DrawImageCentered" &&
                   (endsWith(c.text, "step.png") || endsWith(c.text, "once.png"))) {
            view.control = fs::path(c.text).filename().string();
        } else if (c.name == "StartSound") {
            view.ticks += endsWith(c.text, "count.wav");
            view.claps += endsWith(c.text, "clap.wav");
        }
    }
    return view;
}

inline void writeTable(stored entries) {
    table scores{};
    std::copy(entries.begin(), entries.end(), scores.begin());
    hiScore().save(scores.data());
}

inline stored fileTable() {
    table scores;
    hiScore().load(scores.data());
    return {scores[0], scores[1], scores[2], scores[3], scores[4]};
}

// Input that presses the left button with the crosshair at (x, y) in the listed frames, and
// Escape in escapeFrame.
inline headless::script shotsAt(std::vector<int> frames, int escapeFrame = -1, int x = controlX,
                                int y = controlY) {
    return [=](int frame) {
        headless::input in;
        in.escape = frame == escapeFrame;
        for (int f : frames) {
            if (f == frame) {
                in = {.mouseX = x, .mouseY = y, .buttons = MouseLeft};
            }
        }
        return in;
    };
}

class scoreSceneTest : public testing_support::gameTest {
  protected:
    scoreSceneTest() : gameTest(false) {}

    void SetUp() override {
        gameTest::SetUp();
        fs::create_directory("pic");
        fs::create_directory("sound");
        testing_support::writeSolidPng("pic/step.png", controlWidth, controlHeight, 0xFF0000FF);
        testing_support::writeSolidPng("pic/once.png", controlWidth, controlHeight, 0x00FF00FF);
        testing_support::writeSolidPng("pic/goko.png", 30, 30, 0xFFFFFFFF);
        testing_support::writeSolidPng("pic/char.png", 20, 40, 0x0000FFFF);
        testing_support::writeToneWav("sound/count.wav", 50);
        testing_support::writeToneWav("sound/clap.wav", 200);  // about 13 frames
        loadShared();
    }

    // Runs the scene to its end and keeps what every frame showed.
    void run(int playerScore, headless::script input) {
        score = playerScore;
        // A scene that never leaves would hang the test: Escape ends it after a while.
        headless::setScript([input](int frame) {
            headless::input in = input(frame);
            in.escape = in.escape || frame >= safetyFrames;
            return in;
        });
        headless::setFrameHook([this](int, const std::vector<headless::call>& calls) {
            frames.push_back(viewOf(calls));
        });
        scoreScene();
        headless::setFrameHook({});
    }

    // The first frame in which the player's entry shows `value`, or -1.
    int firstFrameShowing(int value) const {
        for (std::size_t f = 0; f < frames.size(); ++f) {
            if (frames[f].player() == value) {
                return static_cast<int>(f);
            }
        }
        return -1;
    }

    std::vector<frameView> frames;
};

}  // namespace score_scene_testing
