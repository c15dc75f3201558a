// Boards filled through the store's own interface with games in every state, and what it takes
// to compare two stores game by game, for the tests of backups and moves between stores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/store.h"
#include "tests/board/boardHarness.h"

namespace board_tests {

// The games of fillEveryState, by the state each is left in.
struct everyState {
    std::int64_t issued = 0;
    std::int64_t accepted = 0;
    std::int64_t tiedLater = 0;  // accepted with the same score, issued later
    std::int64_t refused = 0;
    std::int64_t refusedOnArrival = 0;
    std::int64_t removed = 0;
    std::int64_t checkingTaken = 0;  // leased to a checker that has not settled it
    std::int64_t checkingWaiting = 0;
    std::int64_t checkingRetried = 0;  // failed by the board, waiting for its next try
    std::vector<std::int64_t> all() const;
};

// Games in every state, with binary recordings and names beyond ASCII; with queued false, none
// left waiting for its check (a serving board would check those). Ids from firstId up.
everyState fillEveryState(board::boardStore& store, std::int64_t firstId, bool queued = true);

// A game as the board issues it, for 15 minutes from atMs.
board::gameRow issuedRow(std::int64_t id, std::uint32_t seed, std::int64_t atMs);

// An accepted game with a recording of the given size.
void addAccepted(board::boardStore& store, std::int64_t id, int score, std::size_t bytes);

// Every game of the store as it keeps it, in the order of their ids.
std::vector<board::storedGame> storedGames(board::boardStore& store);

// Two stores, a test's source and destination, of the kinds named.
struct storePair {
    storeKind from;
    storeKind to;
    const char* name;  // no "sqlite" nor "postgresql" in it: those pick the other test runs
};

class storePairTest : public testing::TestWithParam<storePair> {
  protected:
    void SetUp() override {
        for (const testDatabase* d : {&from, &to}) {
            if (d->url().empty()) {
                GTEST_SKIP() << d->why();
            }
        }
    }
    testDatabase from{GetParam().from};
    testDatabase to{GetParam().to};
};

// A failure for each field in which two games differ.
void expectSameGame(const board::storedGame& a, const board::storedGame& b);

}  // namespace board_tests
