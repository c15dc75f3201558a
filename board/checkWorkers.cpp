// The checking loop: take the oldest free check, replay it in a child, settle it once; a check
// the board itself failed goes back to the queue, the game still checking.
#include "board/checkWorkers.h"

#include <algorithm>

#include "board/common.h"
#include "board/metrics.h"

namespace board {
namespace {

// How often an idle worker looks for checks that other processes queued.
constexpr auto idleRound = std::chrono::milliseconds(250);
// After an error of the database, before trying again.
constexpr auto storeBackoff = std::chrono::seconds(1);
constexpr std::int64_t firstRetryMs = 1000;
constexpr std::int64_t longestRetryMs = 5 * 60 * 1000;
constexpr std::int64_t dayMs = 24 * 60 * 60 * 1000;
// An expired game still answers "expired" this long, then it is deleted if it was never sent.
constexpr std::int64_t keepExpiredMs = dayMs;
// A refused game's verdict answers this long, then the game is deleted.
constexpr std::int64_t keepRefusedMs = 30 * dayMs;
// A rate bucket untouched this long is full again, as good as none.
constexpr std::int64_t bucketFullMs = 60 * 1000;
constexpr std::int64_t purgeEveryMs = 60 * 1000;

std::string describe(const checkJob& job) {
    std::string id = std::to_string(job.game);
    if (job.attempts > job.retries + 1) {
        id += " (taken again after its lease ran out)";
    }
    if (job.retries > 0) {
        id += " (retry " + std::to_string(job.retries) + ")";
    }
    return id;
}

}  // namespace

std::int64_t leaseMs(const checkLimits& limits) {
    return (2 * static_cast<std::int64_t>(limits.seconds) + 5) * 1000;
}

std::int64_t retryBackoffMs(int retries) {
    return std::min(longestRetryMs, firstRetryMs << std::clamp(retries, 0, 20));
}

bool checkNext(boardStore& store, const checkLimits& limits, checkCounts& counts) {
    const std::int64_t now = nowMs();
    const std::optional<checkJob> job = store.takeCheck(now, now + leaseMs(limits));
    if (!job) {
        return false;
    }
    const std::int64_t startMs = nowMs();
    const checkVerdict verdict = checkRecording(job->recording, limits);
    const std::string id = describe(*job);
    if (verdict.boardFault) {
        metrics().retried();
        const std::int64_t waitMs = retryBackoffMs(job->retries);
        store.releaseCheck(job->game, nowMs() + waitMs);
        ++counts.retries;
        logLine("check " + id + ": the board failed it (" + verdict.reason + "); tried again in " +
                std::to_string(waitMs / 1000) + " s");
        return true;
    }
    if (!store.settleCheck(job->game, verdict.accepted, verdict.score, verdict.reason, nowMs())) {
        logLine("check " + id + ": settled already by another taker");
        return true;
    }
    metrics().checked(verdict.accepted, verdict.reason, (nowMs() - startMs) / 1000.0);
    if (verdict.accepted) {
        ++counts.accepted;
        logLine("check " + id + ": accepted, score " + std::to_string(verdict.score));
    } else {
        ++counts.refused;
        logLine("check " + id + ": refused: " + verdict.reason);
    }
    return true;
}

checkWorkers::checkWorkers(boardStore& store, checkLimits limits, int count)
    : store(store), limits(std::move(limits)) {
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([this] { work(); });
    }
}

checkWorkers::~checkWorkers() {
    stopping = true;
    woken.notify_all();
    for (std::thread& t : threads) {
        t.join();
    }
}

void checkWorkers::wake() {
    woken.notify_one();
}

void checkWorkers::work() {
    while (!stopping) {
        bool checked = false;
        auto pause = idleRound;
        try {
            purgeWhenDue();
            checked = checkNext(store, limits, done);
        } catch (const storeError& e) {
            // A check taken stays leased, and is taken again when its lease runs out.
            logLine(std::string("check: the store failed: ") + e.what());
            pause = storeBackoff;
        }
        if (!checked) {
            std::unique_lock hold(lock);
            woken.wait_for(hold, pause);
        }
    }
}

void checkWorkers::purgeWhenDue() {
    const std::int64_t now = nowMs();
    std::int64_t due = nextPurgeMs.load();
    if (now < due || !nextPurgeMs.compare_exchange_strong(due, now + purgeEveryMs)) {
        return;
    }
    if (const int purged = store.purgeUnsent(now - keepExpiredMs); purged > 0) {
        logLine("games issued but never sent, deleted: " + std::to_string(purged));
    }
    if (const int purged = store.purgeUnnamed(now); purged > 0) {
        logLine("games sent but never named, deleted: " + std::to_string(purged));
    }
    if (const int purged = store.purgeRefused(now - keepRefusedMs); purged > 0) {
        logLine("games refused over 30 days ago, deleted: " + std::to_string(purged));
    }
    store.purgeRateBuckets(now - bucketFullMs);
}

}  // namespace board
