// A peak limiter without look-ahead: the gain drops in the frame a peak would pass the ceiling
// and recovers over a release short enough to be heard as a loud moment, not as a duck.
#include "platform/sdl/mixLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sdlkit {

namespace {
constexpr double releaseSeconds = 0.08;
}

void mixLimiter::run(std::int16_t* samples, int frames, int channels, int rate) {
    const double recovery = 1.0 - std::exp(-1.0 / (releaseSeconds * rate));
    for (int f = 0; f < frames; ++f) {
        std::int16_t* frame = samples + static_cast<std::ptrdiff_t>(f) * channels;
        int peak = 0;
        for (int c = 0; c < channels; ++c) {
            peak = std::max(peak, std::abs(static_cast<int>(frame[c])) * mixHeadroom);
        }
        // The channels share one gain, so a loud left does not shift the picture to the right.
        const double allowed = peak > limiterCeiling ? double(limiterCeiling) / peak : 1.0;
        gain = std::min(allowed, gain + (1.0 - gain) * recovery);
        for (int c = 0; c < channels; ++c) {
            const double out = std::trunc(frame[c] * mixHeadroom * gain);
            frame[c] = static_cast<std::int16_t>(std::clamp(out, -32767.0, 32767.0));
        }
    }
}

}  // namespace sdlkit
