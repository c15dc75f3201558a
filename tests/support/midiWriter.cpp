// MIDI fixtures built byte by byte.
#include "tests/support/midiWriter.h"

#include <fstream>

namespace testing_support {
namespace {

// A MIDI variable-length number.
std::string midiNumber(unsigned value) {
    // Writes the low 7 bits last and puts each higher group in front with the 0x80 continuation
    // bit. For example, 480 gives 0x83 0x60, because 480 >> 7 is 3 and 480 & 0x7F is 0x60. Zero
    // gives the single byte 0x00.
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0) {
        bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    }
    return bytes;
}

}  // namespace

std::string oneNoteMidi(unsigned beats) {
    // The delay before the note-off is 480 ticks per beat, encoded by midiNumber, so the note
    // sounds for `beats` beats.
    const std::string track = std::string("\x00\xC0\x00\x00\x90\x3C\x64", 7) +
                              midiNumber(480 * beats) + std::string("\x80\x3C\x00", 3) +
                              std::string("\x00\xFF\x2F\x00", 4);
    std::string midi = std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\0", 21);
    // The track length goes in the last byte of its four-byte length field, so the track must stay
    // under 256 bytes.
    midi += static_cast<char>(track.size());
    return midi + track;
}

bool writeOneNoteMidi(const std::string& path, unsigned beats) {
    std::ofstream out(path, std::ios::binary);
    out << oneNoteMidi(beats);
    return static_cast<bool>(out);
}

}  // namespace testing_support
