// How early the kit's wait must wake from its sleep to end on time: a high percentile of how late
// recent sleeps woke, so that the spin after the sleep lasts only as long as waking needs.
#pragma once

#include <array>
#include <cstddef>

namespace sdlkit {

class wakeMargin {
  public:
    // How many recent wakes are remembered, and how many of the latest of them the margin
    // leaves uncovered: the 14th latest of 128 is the 90th percentile. A wider margin would spin
    // through every frame to save one in twenty a fraction of a millisecond; the spin is
    // nearly all the CPU the wait costs.
    static constexpr std::size_t remembered = 128;
    static constexpr std::size_t uncovered = 13;
    static constexpr double leastMs = 0.02;  // waking is never quite free
    // A wake later than this is the process waiting for a core, which a spin would wait for too.
    static constexpr double mostMs = 0.5;
    static constexpr double firstMs = 0.5;  // until there is something to go by

    // Notes how late a sleep woke, in milliseconds past the moment it was asked to wake.
    void note(double lateMs);
    // How long before the end the last sleep should be asked to wake.
    double ms() const { return margin; }

  private:
    std::array<double, remembered> seen{};
    std::size_t count = 0;
    std::size_t next = 0;
    double margin = firstMs;
};

}  // namespace sdlkit
