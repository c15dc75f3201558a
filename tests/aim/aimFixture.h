// The aim tests' fixture: the aim's files in a scratch folder, one frame at a time, and readers of
// the calls the aim makes.
#pragma once

#include <string>
#include <vector>

#include "aim/aim.h"
#include "platform/headless/headless.h"
#include "tests/aim/aimTestAccess.h"
#include "tests/support/gameFixture.h"

namespace testing_support {

using headless::call;

// True when the update just run fired a shot: the newest bullet is brand new.
inline bool firedNow(const aim& a) {
    const bullet& b = a.bulletAt(a.getNewest());
    return b.isAlive() && b.getAge() == 0;
}

inline int countCalls(const std::vector<call>& calls, const std::string& name, int handle) {
    int n = 0;
    for (const call& c : calls) {
        n += c.name == name && c.args[0] == handle;
    }
    return n;
}

// The calls of one draw of the aim, only those named `name`.
inline std::vector<call> drawn(aim& a, bool front, const std::string& name) {
    const std::size_t before = headless::currentFrameCalls().size();
    a.draw(front);
    const std::vector<call>& calls = headless::currentFrameCalls();
    std::vector<call> picked;
    for (std::size_t i = before; i < calls.size(); ++i) {
        if (calls[i].name == name) {
            picked.push_back(calls[i]);
        }
    }
    return picked;
}

inline headless::script holdButtons(int buttons) {
    return [buttons](int) { return headless::input{.buttons = buttons}; };
}

class aimTest : public testing_support::gameTest {
  protected:
    aimTest() : gameTest(false) {}
    void SetUp() override {
        gameTest::SetUp();
        testing_support::writeAimFixtures();
    }

    // One frame: the aim's update, then the end of the frame. Returns the update's calls.
    static std::vector<call> step(aim& a) {
        a.update();
        std::vector<call> calls = headless::currentFrameCalls();
        PumpWindowMessages();
        return calls;
    }

    // Runs `frames` frames and returns those in which a shot was fired.
    static std::vector<int> shotFrames(aim& a, int frames) {
        std::vector<int> shots;
        for (int f = 0; f < frames; ++f) {
            step(a);
            if (firedNow(a)) {
                shots.push_back(f);
            }
        }
        return shots;
    }
};

}  // namespace testing_support
