// The wait's margin for late wakes: a running high percentile over the latest wakes.
#include "platform/sdl/wakeMargin.h"

#include <algorithm>

namespace sdlkit {

void wakeMargin::note(double lateMs) {
    seen[next] = std::max(lateMs, 0.0);
    next = (next + 1) % remembered;
    count = std::min(count + 1, remembered);
    // Few wakes seen: the latest of them stands for the percentile.
    const std::size_t skip = count > 2 * uncovered ? uncovered : 0;
    std::array<double, remembered> ordered = seen;
    const auto rank = ordered.begin() + static_cast<std::ptrdiff_t>(count - 1 - skip);
    std::nth_element(ordered.begin(), rank, ordered.begin() + static_cast<std::ptrdiff_t>(count));
    margin = std::clamp(*rank, leastMs, mostMs);
}

}  // namespace sdlkit
