// How many requests of one kind each client address may make: a bucket per address that
// fills at the allowed rate, so a short burst passes and a steady flood is turned away.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

class rateLimit {
  public:
    explicit rateLimit(int perMinute) : perMinute(perMinute) {}
    // True, taking one from the address's bucket, when it has one left.
    bool allow(const std::string& address, std::int64_t nowMs);

  private:
    struct bucket {
        double tokens = 0;
        std::int64_t atMs = 0;
    };
    void forgetFullBuckets(std::int64_t nowMs);

    int perMinute;
    std::mutex lock;
    std::unordered_map<std::string, bucket> buckets;
};

}  // namespace board
