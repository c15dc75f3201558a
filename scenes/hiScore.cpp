// Reading and writing the high-score table. The bytes are packed one by one so the file is
// little-endian on any host; a save merges this game's entry into the table as it is on disk at
// that moment, so two games that share a folder never erase each other's scores.
#include "scenes/hiScore.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "platform/journal/journal.h"
#include "scenes/tableFile.h"

namespace {

using table = std::array<int, tableFile::places>;
constexpr int playerPlace = 5;

std::function<bool(hiScoreSeam::saveStep)>& stepHook() {
    static std::function<bool(hiScoreSeam::saveStep)> hook;
    return hook;
}

std::string& tablePath() {
    static std::string path = hiScoreFile;
    return path;
}

std::set<std::string>& saidAlready() {
    static std::set<std::string> said;
    return said;
}

// A failure is worth one line per table: a player who plays ten games into a read-only folder
// needs to hear it once.
void sayOnce(const std::string& line) {
    if (saidAlready().insert(line).second) {
        std::fprintf(stderr, "zuvelo: %s\n", line.c_str());
    }
}

std::string shownPath(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return path;
    }
    char here[4096];
    return getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

void sayUnreadable(const std::string& path, const std::string& why) {
    sayOnce("cannot read the high scores in " + shownPath(path) + ": " + why +
            "; they are left as they are, and no score is saved over them");
}

int defaultScore(int place) {
    return 30 - 5 * place;
}

int decodeEntry(const unsigned char* bytes) {
    const std::uint32_t bits =
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<int>(bits);
}

void encodeEntry(int value, unsigned char* bytes) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < tableFile::bytesPerEntry; ++i) {
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

// The file's whole entries, the defaults after them; all defaults for a missing file.
tableFile::readResult readTableFrom(const std::string& path, int* scores, std::string& why) {
    unsigned char bytes[tableFile::fileBytes];
    int got = 0;
    const auto result = tableFile::readHead(path, bytes, got, why);
    const int wholeEntries = got / tableFile::bytesPerEntry;
    for (int place = 0; place < tableFile::places; ++place) {
        scores[place] = place < wholeEntries ? decodeEntry(bytes + place * tableFile::bytesPerEntry)
                                             : defaultScore(place);
    }
    return result;
}

void readTable(int scores[tableFile::places]) {
    std::string why;
    if (readTableFrom(tablePath(), scores, why) == tableFile::readResult::unreadable) {
        sayUnreadable(tablePath(), why);
    }
}

// Puts the entry in the table as the score scene ranks it: above every smaller entry below its
// place, the last entry falling out.
void insertRanked(table& into, int entry) {
    int place = tableFile::places;
    while (place > 0 && entry > into[place - 1]) {
        --place;
    }
    if (place < tableFile::places) {
        std::move_backward(into.begin() + place, into.end() - 1, into.end());
        into[place] = entry;
    }
}

// The entries of scores that the loaded table did not have: the player's, as the scene left it.
std::vector<int> addedEntries(const int scores[6], const table& loaded) {
    std::multiset<int> left(loaded.begin(), loaded.end());
    std::vector<int> added;
    for (int place = 0; place <= playerPlace; ++place) {
        const auto found = left.find(scores[place]);
        if (found == left.end()) {
            added.push_back(scores[place]);
        } else {
            left.erase(found);
        }
    }
    return added;
}

}  // namespace

void hiScore::load(int scores[6]) {
    journal::answerTable(scores, readTable);  // a replay gets the table the recorded game read
    readAtLoad.emplace();
    std::copy(scores, scores + tableFile::places, readAtLoad->begin());
    alreadySaved.clear();
    scores[playerPlace] = 0;
}

void hiScore::save(const int scores[6]) {
    if (journal::replaying()) {
        return;  // a replay leaves the player's table as it was
    }
    if (tablePath().empty()) {
        sayOnce(
            "cannot save the high scores: there is no data folder to keep them in, as "
            "neither XDG_DATA_HOME nor HOME is an absolute path; the game goes on without "
            "them");
        return;
    }
    const std::string path = tableFile::behindLinks(tablePath());
    tableFile::makeFolders(path);
    const tableFile::tableLock lock(path);
    table onDisk;
    std::string why;
    if (readTableFrom(path, onDisk.data(), why) == tableFile::readResult::unreadable) {
        sayUnreadable(tablePath(), why);
        return;
    }
    std::vector<int> added;
    const table merged = mergedWith(onDisk, scores, added);
    if (lock.held()) {
        tableFile::clearStaleTemporaries(path);
    }
    unsigned char bytes[tableFile::fileBytes];
    for (int place = 0; place < tableFile::places; ++place) {
        encodeEntry(merged[place], bytes + place * tableFile::bytesPerEntry);
    }
    if (!tableFile::replaceDurably(path, bytes, why)) {
        sayOnce("cannot save the high scores to " + shownPath(path) + ": " + why +
                "; the game goes on without saving them");
        return;
    }
    alreadySaved.insert(alreadySaved.end(), added.begin(), added.end());
}

std::array<int, 5> hiScore::mergedWith(const std::array<int, 5>& onDisk, const int scores[6],
                                       std::vector<int>& added) const {
    table merged;
    std::copy(scores, scores + tableFile::places, merged.begin());
    if (!readAtLoad) {
        return merged;
    }
    added = addedEntries(scores, *readAtLoad);
    if (onDisk == *readAtLoad && alreadySaved.empty()) {
        return merged;  // the table as the player saw it
    }
    // Another game saved since this one loaded: its table is the base for this one's entries.
    for (int entry : alreadySaved) {
        const auto found = std::find(added.begin(), added.end(), entry);
        if (found != added.end()) {
            added.erase(found);
        }
    }
    merged = onDisk;
    for (int entry : added) {
        insertRanked(merged, entry);
    }
    return merged;
}

void setHiScorePath(const std::string& path) {
    tablePath() = path;
    saidAlready().clear();
}

const std::string& hiScorePath() {
    return tablePath();
}

void hiScoreSeam::setStepHook(std::function<bool(saveStep)> hook) {
    stepHook() = std::move(hook);
}

bool hiScoreSeam::stepAllowed(saveStep step) {
    return !stepHook() || stepHook()(step);
}
