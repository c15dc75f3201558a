// The generator: x[i] = x[i - 31] + x[i - 3] (mod 2^32) over 31 words filled from the seed by the
// minimal standard generator, the first 310 results dropped, each result x[i] >> 1.
#include "app/gameRandom.h"

#include <array>
#include <cstdint>

namespace gameRandom {
namespace {

constexpr int degree = 31;
constexpr int separation = 3;
constexpr int warmUp = 10 * degree;

struct generator {
    std::array<std::uint32_t, degree> words{};
    int front = separation;  // the index of x[i - 3] as x[i - 31] sits at rear
    int rear = 0;
};

std::uint32_t step(generator& g) {
    const std::uint32_t value = g.words[g.front] += g.words[g.rear];
    g.front = (g.front + 1) % degree;
    g.rear = (g.rear + 1) % degree;
    return value >> 1;
}

generator seeded(unsigned seed) {
    generator g;
    // The seed as the C library reads it: a signed 32-bit word, stepped by Schrage's method of
    // 16807 * word mod (2^31 - 1) without overflow.
    std::int32_t word = static_cast<std::int32_t>(seed == 0 ? 1u : seed);
    g.words[0] = static_cast<std::uint32_t>(word);
    for (int i = 1; i < degree; ++i) {
        const std::int32_t hi = word / 127773;
        const std::int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) {
            word += 2147483647;
        }
        g.words[i] = static_cast<std::uint32_t>(word);
    }
    for (int i = 0; i < warmUp; ++i) {
        step(g);
    }
    return g;
}

// Before any srand the sequence is that of seed 1, as in the C library.
generator& state() {
    static generator g = seeded(1);
    return g;
}

}  // namespace

void srand(unsigned seed) {
    state() = seeded(seed);
}

int rand() {
    return static_cast<int>(step(state()));
}

}  // namespace gameRandom
