// The checking loop: take the oldest free check, replay it in a child, settle it once.
#include "board/checkWorkers.h"

#include "board/common.h"
#include "board/metrics.h"

namespace board {
namespace {

// How often an idle worker looks for checks that other processes queued.
constexpr auto idleRound = std::chrono::milliseconds(250);
// After an error of the database, before trying again.
constexpr auto storeBackoff = std::chrono::seconds(1);
// A recording whose replay kills its taker every time is refused after this many takes.
constexpr int mostAttempts = 3;
// An expired game still answers "expired" this long, then it is deleted if it was never sent.
constexpr std::int64_t keepExpiredMs = 24 * 60 * 60 * 1000;
constexpr std::int64_t purgeEveryMs = 10 * 60 * 1000;

}  // namespace

std::int64_t leaseMs(const checkLimits& limits) {
    return (2 * static_cast<std::int64_t>(limits.seconds) + 5) * 1000;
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
            checked = checkOne();
        } catch (const storeError& e) {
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
}

bool checkWorkers::checkOne() {
    const std::int64_t now = nowMs();
    const std::optional<checkJob> job = store.takeCheck(now, now + leaseMs(limits));
    if (!job) {
        return false;
    }
    if (job->attempts > 1) {
        metrics().retried();
    }
    const std::int64_t startMs = nowMs();
    checkVerdict verdict;
    if (job->attempts > mostAttempts) {
        verdict.reason = "checking failed " + std::to_string(mostAttempts) + " times";
    } else {
        verdict = checkRecording(job->recording, limits);
    }
    const bool settled =
        store.settleCheck(job->game, verdict.accepted, verdict.score, verdict.reason);
    if (settled) {
        metrics().checked(verdict.accepted, verdict.reason, (nowMs() - startMs) / 1000.0);
    }
    const std::string id = std::to_string(job->game) +
                           (job->attempts > 1 ? " (taken again after its lease ran out)" : "");
    if (!settled) {
        logLine("check " + id + ": settled already by another taker");
    } else if (verdict.accepted) {
        logLine("check " + id + ": accepted, score " + std::to_string(verdict.score));
    } else {
        logLine("check " + id + ": refused: " + verdict.reason);
    }
    return true;
}

}  // namespace board
