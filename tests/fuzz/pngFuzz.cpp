// Fuzz target: any bytes through the PNG decoder the game loads every picture with. It must
// answer false or a picture of the claimed size, never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/png/pngFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::rgbaPicture picture;
    if (kit::decodePngMemory(data, size, 8192, picture)) {
        const auto expected = static_cast<std::size_t>(picture.width) * picture.height * 4;
        if (picture.pixels.size() != expected) {
            std::abort();
        }
    }
    return 0;
}
