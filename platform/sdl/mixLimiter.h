// The last stage of the SDL kit's mix: sounds and music are summed at a fraction of their level,
// so that a loud moment has room above full scale, and this stage brings the sum back to level
// while holding every peak under full scale.
#pragma once

#include <cstdint>

namespace sdlkit {

// Sounds and music are mixed at 1 / mixHeadroom of their level: 6 dB of room.
constexpr int mixHeadroom = 2;

struct mixLimiter {
    // Makes the headroom up on interleaved 16-bit frames, turning the gain down at once where
    // that would pass the ceiling and back up over a short release.
    void run(std::int16_t* samples, int frames, int channels, int rate);

    double gain = 1.0;
};

// The highest sample the limiter lets out: 1 dB under full scale.
constexpr int limiterCeiling = 29204;

}  // namespace sdlkit
