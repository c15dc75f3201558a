// The buckets of the rate limits, one per client address, forgotten once full again.
#include "board/rateLimit.h"

#include <algorithm>

namespace board {
namespace {

constexpr std::size_t bucketsBeforeSweep = 10000;  // bounds the memory a spread of addresses costs
constexpr double minuteMs = 60000.0;

}  // namespace

bool rateLimit::allow(const std::string& address, std::int64_t nowMs) {
    std::lock_guard hold(lock);
    if (buckets.size() >= bucketsBeforeSweep) {
        forgetFullBuckets(nowMs);
    }
    auto [it, added] = buckets.try_emplace(address, bucket{double(perMinute), nowMs});
    bucket& b = it->second;
    b.tokens = std::min<double>(perMinute, b.tokens + (nowMs - b.atMs) * perMinute / minuteMs);
    b.atMs = nowMs;
    if (b.tokens < 1) {
        return false;
    }
    b.tokens -= 1;
    return true;
}

void rateLimit::forgetFullBuckets(std::int64_t nowMs) {
    std::erase_if(buckets, [&](const auto& entry) {
        const bucket& b = entry.second;
        return b.tokens + (nowMs - b.atMs) * perMinute / minuteMs >= perMinute;
    });
}

}  // namespace board
