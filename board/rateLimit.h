// How many requests of one kind each client address may make: a bucket per address that
// fills at the allowed rate, so a short burst passes and a steady flood is turned away. The
// buckets live in the store, so every board sharing it holds an address to one limit.
#pragma once

#include <cstdint>
#include <string>

#include "board/store.h"

namespace board {

class rateLimit {
  public:
    // kind names the limit in the store ("games", "recordings").
    rateLimit(boardStore& store, std::string kind, int perMinute)
        : store(store), kind(std::move(kind)), perMinute(perMinute) {}
    // True, taking one from the address's bucket, when it has one left. Throws storeError
    // when the store cannot be asked.
    bool allow(const std::string& address, std::int64_t nowMs) {
        return store.takeRateToken(kind, address, perMinute, nowMs);
    }

  private:
    boardStore& store;
    std::string kind;
    int perMinute;
};

}  // namespace board
