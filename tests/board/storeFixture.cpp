// Games in every state, made through the store's interface as a board makes them.
#include "tests/board/storeFixture.h"

#include <gtest/gtest.h>

#include "board/common.h"

namespace board_tests {
namespace {

using namespace board;

// Times in the future of every test, so no board deletes the issued game as expired.
constexpr std::int64_t hourMs = 60 * 60 * 1000;
const std::int64_t baseMs = nowMs() + hourMs;

// Bytes of every value, a NUL among them, as a recording's are.
std::string recordingBytes(std::int64_t id, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(id)) & 0xff);
    }
    return bytes;
}

void issue(boardStore& store, std::int64_t id, std::int64_t at) {
    ASSERT_TRUE(store.addGame(issuedRow(id, static_cast<std::uint32_t>(0xfedc0000u + id), at)));
}

void queue(boardStore& store, std::int64_t id, std::int64_t at, const std::string& name) {
    issue(store, id, at);
    // Each from an address of its own, so that the copy shows whose check is whose.
    ASSERT_EQ(store.queueRecording(id, name, "192.0.2." + std::to_string(id % 250),
                                   recordingBytes(id, 300), at + 1000, 1000),
              queueResult::queued);
}

// Queues the game and takes its check, which must be the only one waiting.
void take(boardStore& store, std::int64_t id, std::int64_t at, const std::string& name) {
    queue(store, id, at, name);
    const auto job = store.takeCheck(at + 2000, at + 47000);
    ASSERT_TRUE(job && job->game == id);
}

}  // namespace

gameRow issuedRow(std::int64_t id, std::uint32_t seed, std::int64_t atMs) {
    gameRow game;
    game.id = id;
    game.seed = seed;
    game.issuedMs = atMs;
    game.expiresMs = atMs + 15 * 60 * 1000;
    return game;
}

std::vector<std::int64_t> everyState::all() const {
    std::vector<std::int64_t> ids = {issued,  accepted,         tiedLater,    refused,
                                     removed, refusedOnArrival, checkingTaken};
    for (const std::int64_t queuedGame : {checkingWaiting, checkingRetried}) {
        if (queuedGame != 0) {
            ids.push_back(queuedGame);
        }
    }
    return ids;
}

everyState fillEveryState(boardStore& store, std::int64_t firstId, bool queued) {
    everyState g;
    std::int64_t id = firstId;
    g.issued = id++;
    issue(store, g.issued, baseMs);
    // A game checked to its verdict, received at baseMs + at.
    const auto checked = [&](std::int64_t at, const std::string& name, bool accepted, int score,
                             const std::string& reason) {
        const std::int64_t game = id++;
        take(store, game, baseMs + at, name);
        store.settleCheck(game, accepted, score, reason, baseMs + at + 3000);
        return game;
    };
    g.accepted = checked(10, "Zo\u00eb \U0001F3AF", true, 321, "");
    g.tiedLater = checked(20, "  the third  ", true, 321, "");
    g.refused = checked(30, "Bob", false, 0, "the replay does not match the recording");
    g.removed = checked(40, "Eve", true, 999, "");
    store.removeGame(g.removed);
    g.refusedOnArrival = id++;
    issue(store, g.refusedOnArrival, baseMs + 50);
    store.refuseOnArrival(g.refusedOnArrival, "Mal", "the recording is of another seed",
                          baseMs + 60);
    g.checkingTaken = id++;
    take(store, g.checkingTaken, baseMs + 70, "Ann");
    if (queued) {
        // A check the board failed, given back to wait a day for its next try; then one that
        // waits for its first, the next to be taken.
        g.checkingRetried = id++;
        take(store, g.checkingRetried, baseMs + 80, "Di");
        store.releaseCheck(g.checkingRetried, board::nowMs() + 24 * 60 * 60 * 1000);
        g.checkingWaiting = id++;
        queue(store, g.checkingWaiting, baseMs + 90, "Cy");
    } else {
        store.settleCheck(g.checkingTaken, true, 12, "", baseMs + 3000);
    }
    return g;
}

void addAccepted(boardStore& store, std::int64_t id, int score, std::size_t bytes) {
    issue(store, id, baseMs + id);
    store.queueRecording(id, "player " + std::to_string(id), "192.0.2.1", recordingBytes(id, bytes),
                         baseMs, 1 << 30);
    const auto job = store.takeCheck(baseMs + id + 1, baseMs + id + 2);
    ASSERT_TRUE(job && job->game == id);
    ASSERT_TRUE(store.settleCheck(id, true, score, "", baseMs + id + 2));
}

std::vector<storedGame> storedGames(boardStore& store) {
    std::vector<storedGame> games;
    store.eachStoredGame([&](const storedGame& g) { games.push_back(g); });
    return games;
}

void expectSameGame(const storedGame& a, const storedGame& b) {
    SCOPED_TRACE("game " + std::to_string(a.row.id));
    EXPECT_EQ(a.row.id, b.row.id);
    EXPECT_EQ(a.row.seed, b.row.seed);
    EXPECT_EQ(a.row.issuedMs, b.row.issuedMs);
    EXPECT_EQ(a.row.expiresMs, b.row.expiresMs);
    EXPECT_EQ(stateName(a.row.state), std::string(stateName(b.row.state)));
    EXPECT_EQ(a.row.name, b.row.name);
    EXPECT_EQ(a.row.receivedMs, b.row.receivedMs);
    EXPECT_EQ(a.row.score, b.row.score);
    EXPECT_EQ(a.row.reason, b.row.reason);
    EXPECT_EQ(a.settledMs, b.settledMs);
    EXPECT_EQ(a.recording.has_value(), b.recording.has_value());
    EXPECT_TRUE(a.recording == b.recording) << "the recordings differ";
    ASSERT_EQ(a.check.has_value(), b.check.has_value());
    if (a.check) {
        EXPECT_EQ(a.check->queuedMs, b.check->queuedMs);
        EXPECT_EQ(a.check->leaseUntilMs, b.check->leaseUntilMs);
        EXPECT_EQ(a.check->attempts, b.check->attempts);
        EXPECT_EQ(a.check->address, b.check->address);
        EXPECT_EQ(a.check->retries, b.check->retries);
        EXPECT_EQ(a.check->taken, b.check->taken);
    }
}

}  // namespace board_tests
