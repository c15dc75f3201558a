// The threads that take checks from the store's queue, replay them and settle their verdicts.
// Any number of board processes may run them against one PostgreSQL database.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "board/checker.h"
#include "board/store.h"

namespace board {

// A check taken but not settled within its lease is taken again, by any process: the lease
// outlasts the replay's wall time, so only a check whose taker died is taken twice.
std::int64_t leaseMs(const checkLimits& limits);

class checkWorkers {
  public:
    checkWorkers(boardStore& store, checkLimits limits, int count);
    ~checkWorkers();  // finishes the replays under way, then stops
    checkWorkers(const checkWorkers&) = delete;
    checkWorkers& operator=(const checkWorkers&) = delete;

    // A recording was queued: a waiting worker looks at once instead of at its next round.
    void wake();

  private:
    void work();
    // One check from the queue; false when there was none to take.
    bool checkOne();
    // Now and then, by one worker: the games issued but never sent, a while after they expired.
    void purgeWhenDue();

    boardStore& store;
    checkLimits limits;
    std::atomic<bool> stopping{false};
    std::atomic<std::int64_t> nextPurgeMs{0};
    std::mutex lock;
    std::condition_variable woken;
    std::vector<std::thread> threads;
};

}  // namespace board
