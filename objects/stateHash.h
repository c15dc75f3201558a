// A running hash of the game's state, for the recording's checks: the same values in the same
// order give the same hash on every kit and compiler (32-bit FNV-1a over each value's 4 bytes).
#pragma once

#include <cstdint>

class stateHash {
  public:
    void add(int v) {
        const auto bits = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            h = (h ^ ((bits >> shift) & 0xFFu)) * prime;
        }
    }
    std::uint32_t value() const { return h; }

  private:
    static constexpr std::uint32_t prime = 16777619u;
    std::uint32_t h = 2166136261u;
};
