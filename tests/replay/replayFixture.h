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
#include "tests/replay/roundPlayer.h"
#include "tests/support/gameFixture.h"

namespace replay_tests {

using frameLogs = std::vector<std::vector<headless::call>>;

constexpr unsigned seed = 4242;

using round_player::roundPlayer;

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
