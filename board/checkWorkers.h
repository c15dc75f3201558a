// The threads that take checks from the store's queue, replay them and settle their verdicts.
// Any number of board processes may run them against one PostgreSQL database.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "board/checker.h"
#include "board/store.h"

namespace board {

// A check taken but not settled within its lease is taken again, by any process: the lease
// outlasts the replay's wall time, so only a check whose taker died is taken twice.
std::int64_t leaseMs(const checkLimits& limits);

// How long a check the board failed waits before it is tried again, after this many failures:
// doubling from a second, at most five minutes. A failure never counts against the game.
std::int64_t retryBackoffMs(int retries);

// What the checking has done so far, for the board's metrics; safe from any thread.
struct checkCounts {
    std::atomic<std::uint64_t> accepted{0};
    std::atomic<std::uint64_t> refused{0};
    std::atomic<std::uint64_t> retries{0};  // checks given back after a fault of the board's
};

// Takes the oldest free check from the store, replays it and settles it, or gives it back with
// a backoff when the board failed it. False when there was none to take.
bool checkNext(boardStore& store, const checkLimits& limits, checkCounts& counts);

class checkWorkers {
  public:
    checkWorkers(boardStore& store, checkLimits limits, int count);
    ~checkWorkers();  // finishes the replays under way, then stops
    checkWorkers(const checkWorkers&) = delete;
    checkWorkers& operator=(const checkWorkers&) = delete;

    // A recording was queued: a waiting worker looks at once instead of at its next round.
    void wake();
    const checkCounts& counts() const { return done; }

  private:
    void work();
    // Now and then, by one worker: games issued but never sent a while after they expired,
    // refused games after their verdict's time, and rate buckets full again.
    void purgeWhenDue();

    boardStore& store;
    checkLimits limits;
    checkCounts done;
    std::atomic<bool> stopping{false};
    std::atomic<std::int64_t> nextPurgeMs{0};
    std::mutex lock;
    std::condition_variable woken;
    std::vector<std::thread> threads;
};

}  // namespace board
