// Fuzz target: any bytes through the reader that finds where a MIDI piece's last note ends. It
// must answer -1 or a time from zero to the longest piece, never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sdl/midiEnd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const double seconds = sdlkit::midiLastNoteSeconds(bytes);
    if (seconds != -1.0 && !(seconds >= 0.0 && seconds <= sdlkit::longestPieceSeconds)) {
        std::abort();
    }
    return 0;
}
