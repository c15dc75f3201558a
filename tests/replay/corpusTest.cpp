// The replay corpus holds what it says it holds: every recording listed with its score and every
// listed one there, whole rounds from both the desktop and the page, and desktop rounds that
// together score under more than one cue, in both shades, and with both power-ups. (Replaying
// them is replay/corpus.sh's and the browser suite's.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "aim/aim.h"
#include "platform/journal/journalFormat.h"

namespace {

namespace fs = std::filesystem;
using journal::answer;
using journal::answerKind;
using journal::statePart;

const fs::path corpus = fs::path(ZUVELO_SOURCE_DIR) / "tests/replay/corpus";

std::uint32_t part(const answer& a, statePart p) {
    return a.state[static_cast<std::size_t>(p)];
}

// What one recording shows of its game, read from its state checks.
struct roundSeen {
    journal::recordingFacts facts;
    std::set<std::uint32_t> scoringCues;  // cues under which the score rose
    std::set<std::uint32_t> shades;
    std::set<std::uint32_t> modes;
};

roundSeen look(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    journal::recordingReader reader(bytes);
    roundSeen seen;
    std::string error;
    EXPECT_TRUE(reader.check(seen.facts, error)) << file << ": " << error;
    answer a;
    std::uint32_t score = 0;
    while (error.empty() && reader.next(a)) {
        if (a.kind != answerKind::state) {
            continue;
        }
        if (part(a, statePart::score) > score) {
            seen.scoringCues.insert(part(a, statePart::cue));
        }
        score = part(a, statePart::score);
        seen.shades.insert(part(a, statePart::shade));
        seen.modes.insert(part(a, statePart::aimMode));
    }
    return seen;
}

std::map<std::string, int> listedScores() {
    std::map<std::string, int> listed;
    std::ifstream in(corpus / "scores.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        int score = 0;
        EXPECT_TRUE(words >> name >> score) << "scores.txt: " << line;
        listed[name] = score;
    }
    return listed;
}

TEST(replayCorpusTest, listsEveryRecordingWithItsScore) {
    const std::map<std::string, int> listed = listedScores();
    std::set<std::string> present;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() == ".zrec") {
            present.insert(entry.path().filename());
            EXPECT_TRUE(listed.contains(entry.path().filename())) << entry.path() << " unlisted";
        }
    }
    for (const auto& [name, score] : listed) {
        ASSERT_TRUE(present.contains(name)) << name << " is listed but missing";
        const roundSeen seen = look(corpus / name);
        EXPECT_TRUE(seen.facts.finished) << name << " was cut short";
        ASSERT_EQ(seen.facts.scores.size(), 1u) << name << " is not one whole round";
        EXPECT_EQ(seen.facts.scores[0], score) << name << ": the recording ends on another score";
    }
}

TEST(replayCorpusTest, coversBothKitsAndWhatARoundCanHold) {
    std::map<std::string, int> perKit;
    roundSeen desktop;
    for (const auto& [name, score] : listedScores()) {
        const roundSeen seen = look(corpus / name);
        ++perKit[seen.facts.kit];
        EXPECT_GT(score, 0) << name << " hit nothing";
        if (seen.facts.kit == "sdl") {
            desktop.scoringCues.insert(seen.scoringCues.begin(), seen.scoringCues.end());
            desktop.shades.insert(seen.shades.begin(), seen.shades.end());
            desktop.modes.insert(seen.modes.begin(), seen.modes.end());
        }
    }
    EXPECT_GE(perKit["sdl"], 3);
    EXPECT_GE(perKit["web"], 3);
    EXPECT_GE(desktop.scoringCues.size(), 2u) << "no hits across a change of cue";
    EXPECT_EQ(desktop.shades, (std::set<std::uint32_t>{1, 2}));
    EXPECT_TRUE(desktop.modes.contains(aim::modeSpread)) << "no spread shot";
    EXPECT_TRUE(desktop.modes.contains(aim::modeRapid)) << "no rapid fire";
}

}  // namespace
