// PNG fixtures through libpng's simplified writer.
#include "tests/support/pngWriter.h"

#include <png.h>

namespace testing_support {

bool writePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means rows are packed at width * 4 bytes, so rgba must hold at least width
    // * height * 4 bytes. libpng returns nonzero on success.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool writeSolidPng(const std::string& path, int width, int height, std::uint32_t rgba) {
    // The size_t cast makes the product wide enough for large sides such as MaxImageSide + 1.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // Red is in the top byte and alpha in the low byte, so 0xFF0000FFu fills each pixel with
        // the bytes FF, 00, 00, FF.
        pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
        pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        pixels[i + 3] = static_cast<std::uint8_t>(rgba);
    }
    return writePng(path, width, height, pixels);
}

}  // namespace testing_support
