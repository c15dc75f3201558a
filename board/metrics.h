// What the board counts for its operators, exported at /metrics in Prometheus' text format:
// counters kept by this process since it started, beside the queue as the store sees it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "board/store.h"

namespace board {

class boardMetrics {
  public:
    void gameIssued() { ++issued; }
    void recordingTaken() { ++taken; }
    void refusedOnArrival() { refused("arrival"); }
    // A check's verdict (the replay's reason when refused) and how long the replay took.
    void checked(bool accepted, const std::string& reason, double seconds);
    // A check taken again after its taker failed to settle it.
    void retried() { ++retries; }

    // Every metric; the queue's only when the store answered (store_up says which).
    std::string prometheusText(const queueSummary* queue, std::int64_t nowMs);

  private:
    void refused(const std::string& kind);

    std::atomic<std::uint64_t> issued{0};
    std::atomic<std::uint64_t> taken{0};
    std::atomic<std::uint64_t> accepted{0};
    std::atomic<std::uint64_t> retries{0};
    std::mutex lock;
    std::map<std::string, std::uint64_t> refusedBy;
    double checkSeconds = 0;
    std::uint64_t checks = 0;
};

// The one set of counters of this board process.
boardMetrics& metrics();

// The kind of a refusal's reason, a label with few values: "mismatch", "unreadable", "limits",
// "crash", "board" (the board's own failure) or "other".
std::string refusalKind(const std::string& reason);

}  // namespace board
