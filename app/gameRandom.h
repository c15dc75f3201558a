// The game's random numbers: its own generator, the same on every kit and compiler. srand(s)
// followed by rand() gives exactly the numbers of Debian's C library (glibc's additive feedback
// generator, the default TYPE_3 state of 31 words), so a seed plays the same game everywhere.
#pragma once

namespace gameRandom {

constexpr int randMax = 2147483647;

// Starts the sequence of seed; 0 plays as 1, as the C library's does.
void srand(unsigned seed);
// The next number, 0 to randMax.
int rand();

}  // namespace gameRandom
