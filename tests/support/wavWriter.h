// Writes small WAV files for test fixtures, and reads back what the disk audio driver mixed.
#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

// A 44.1 kHz 16-bit mono tone of the given length. True when written.
bool writeToneWav(const std::string& path, int lengthMs, int frequencyHz = 440);

// The disk audio driver's output file (16-bit stereo, little-endian): its length in bytes and
// the loudest sample's magnitude.
struct mixedOutput {
    std::size_t bytes = 0;
    int loudest = 0;
};
mixedOutput readMixedOutput(const std::string& path);

}  // namespace testing_support
