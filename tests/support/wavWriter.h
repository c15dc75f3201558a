// Writes small WAV files for test fixtures.
#pragma once

#include <string>

namespace testing_support {

// A 44.1 kHz 16-bit mono tone of the given length. True when written.
bool writeToneWav(const std::string& path, int lengthMs, int frequencyHz = 440);

}  // namespace testing_support
