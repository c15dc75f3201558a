// WAV fixtures: a plain sine tone in a minimal RIFF file.
#include "tests/support/wavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace testing_support {
namespace {

// Writes the value little-endian, low byte first, as RIFF requires.
void put32(std::ofstream& out, std::uint32_t v) {
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(bytes, 4);
}

void put16(std::ofstream& out, std::uint16_t v) {
    const char bytes[2] = {char(v), char(v >> 8)};
    out.write(bytes, 2);
}

}  // namespace

bool writeToneWav(const std::string& path, int lengthMs, int frequencyHz) {
    constexpr int rate = 44100;
    // Widened so that 44100 * lengthMs cannot overflow int. For example, 250 ms gives 11025
    // frames.
    const int frames = static_cast<int>(static_cast<long long>(rate) * lengthMs / 1000);
    std::vector<std::int16_t> samples(frames);
    for (int i = 0; i < frames; ++i) {
        // Peaks at 12000, below the 16-bit limit of 32767, so the tone never clips.
        samples[i] = static_cast<std::int16_t>(
            12000 * std::sin(2 * 3.141592653589793 * frequencyHz * i / rate));
    }
    std::ofstream out(path, std::ios::binary);
    // Each mono frame is one 16-bit sample, which is 2 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(frames * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and
    // 8 for the data header, which makes 36 plus the samples.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    // The byte rate is rate times the block size of 2 bytes. The next two fields are that block
    // size and 16 bits per sample.
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return static_cast<bool>(out);
}

mixedOutput readMixedOutput(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or empty file gives bytes 0 and loudest 0.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    mixedOutput out;
    out.bytes = bytes.size();
    // Pairs bytes little-endian into signed samples across both channels alike. An odd final byte
    // still counts in bytes but is not read as a sample.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                      static_cast<std::uint8_t>(bytes[i + 1]) << 8);
        // The cast to int comes before abs, so -32768 yields 32768.
        out.loudest = std::max(out.loudest, std::abs(static_cast<int>(sample)));
    }
    return out;
}

}  // namespace testing_support
