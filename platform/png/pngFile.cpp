// PNG decoding through libpng's simplified png_image API, which reports every error as a result
// instead of a longjmp into our code.
#include "platform/png/pngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace kit {
namespace {

// Reads the header, refuses oversized pictures before any pixel memory is taken, then decodes.
bool finishDecode(png_image& image, int maxSide, rgbaPicture& out) {
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace

bool decodePngFile(const char* path, int maxSide, rgbaPicture& out) {
    if (path == nullptr) {
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) {
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file.get())) {
        png_image_free(&image);
        return false;
    }
    return finishDecode(image, maxSide, out);
}

bool decodePngMemory(const void* data, std::size_t size, int maxSide, rgbaPicture& out) {
    if (data == nullptr || size == 0) {
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        png_image_free(&image);
        return false;
    }
    return finishDecode(image, maxSide, out);
}

}  // namespace kit
