// The board's counters and their Prometheus text.
#include "board/metrics.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace board {
namespace {

// Checked in order and the first phrase found anywhere in the reason wins. For example, "the board
// could not start the replay" gives "board". A reason holding two phrases takes the kind of the
// earlier entry.
constexpr std::pair<std::string_view, const char*> reasonKinds[] = {
    {"does not match", "mismatch"},
    {"instead of", "mismatch"},
    {"cannot be replayed", "unreadable"},
    {"ran over", "limits"},
    {"crashed", "crash"},
    {"the board could not", "board"},
    {"checking failed", "board"},
};

std::string number(double value) {
    char text[32];
    // %.6g keeps six significant digits: 2.5 prints as 2.5, and 1234567 as 1.23457e+06.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// One metric with its help and type lines; lines holds its samples, each ending in a newline.
std::string family(const char* name, const char* type, const char* help, const std::string& lines) {
    return std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" +
           lines;
}

std::string sample(const std::string& name, double value) {
    return name + " " + number(value) + "\n";
}

}  // namespace

// A function-local static, built on the first call. C++ makes that first construction happen once
// even when threads race to it.
boardMetrics& metrics() {
    static boardMetrics counters;
    return counters;
}

// No phrase found gives "other", which keeps the reason label to a fixed few values.
std::string refusalKind(const std::string& reason) {
    for (const auto& [phrase, kind] : reasonKinds) {
        if (reason.find(phrase) != std::string::npos) {
            return kind;
        }
    }
    return "other";
}

void boardMetrics::refused(const std::string& kind) {
    // The lock guards the map alone; the atomic counters need none.
    std::lock_guard hold(lock);
    ++refusedBy[kind];
}

void boardMetrics::checked(bool accepted, const std::string& reason, double seconds) {
    // accepted is atomic and needs no lock. refused takes the mutex itself, so it is called before
    // this function locks. With the non-recursive std::mutex held, that call would deadlock.
    if (accepted) {
        ++this->accepted;
    } else {
        refused(refusalKind(reason));
    }
    std::lock_guard hold(lock);
    checkSeconds += seconds;
    ++checks;
}

std::string boardMetrics::prometheusText(const queueSummary* queue, std::int64_t nowMs) {
    const std::string p = "zuvelo_board_";
    std::string refusals;
    std::string timing;
    {
        std::lock_guard hold(lock);
        for (const auto& [kind, count] : refusedBy) {
            refusals += sample(p + "games_refused_total{reason=\"" + kind + "\"}",
                               static_cast<double>(count));
        }
        timing = sample(p + "check_seconds_sum", checkSeconds) +
                 sample(p + "check_seconds_count", static_cast<double>(checks));
    }
    std::string text =
        family("zuvelo_board_games_issued_total", "counter", "Games issued.",
               sample(p + "games_issued_total", static_cast<double>(issued))) +
        family("zuvelo_board_recordings_taken_total", "counter", "Recordings taken for checking.",
               sample(p + "recordings_taken_total", static_cast<double>(taken))) +
        family("zuvelo_board_games_accepted_total", "counter", "Games accepted by their replay.",
               sample(p + "games_accepted_total", static_cast<double>(accepted))) +
        family("zuvelo_board_games_refused_total", "counter",
               "Games refused, on arrival or by their replay, by the kind of reason.", refusals) +
        family("zuvelo_board_check_retries_total", "counter",
               "Checks taken again after their taker failed to settle them.",
               sample(p + "check_retries_total", static_cast<double>(retries))) +
        family("zuvelo_board_check_seconds", "summary", "Time the replays of checks took.",
               timing) +
        family("zuvelo_board_store_up", "gauge", "Whether the store answered.",
               sample(p + "store_up", queue ? 1 : 0));
    // Without a queue summary the store did not answer. store_up reads 0 and the two queue gauges
    // are left out instead of reading 0.
    if (queue) {
        // Age in seconds, only when something waits. For example, now 10500 ms and oldest 10000 ms
        // gives 0.5. A negative age, from an oldest time ahead of this process's clock, is shown
        // as 0.
        const double age = queue->waiting > 0 ? (nowMs - queue->oldestMs) / 1000.0 : 0;
        text += family("zuvelo_board_checks_waiting", "gauge", "Checks queued or under way.",
                       sample(p + "checks_waiting", queue->waiting)) +
                family("zuvelo_board_oldest_check_age_seconds", "gauge",
                       "Age of the oldest check waiting.",
                       sample(p + "oldest_check_age_seconds", age < 0 ? 0 : age));
    }
    return text;
}

}  // namespace board
