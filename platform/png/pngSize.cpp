// The header through libpng's simplified API: its checks of the signature and of the header's
// checksum are the decoder's own, and no row is inflated.
#include "platform/png/pngSize.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kit {

bool readPngSize(const char* path, int maxSide, int& width, int& height, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    struct stat info {};
    if (path == nullptr) {
        return fail("no file named");
    }
    if (::stat(path, &info) != 0) {
        return fail(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return fail("not a regular file");  // a pipe would block, a device never end
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        const std::string message = image.message;
        png_image_free(&image);
        return fail(message.empty() ? "not a PNG file" : message.c_str());
    }
    const png_uint_32 side = static_cast<png_uint_32>(maxSide > 0 ? maxSide : 0);
    const bool fits =
        image.width > 0 && image.height > 0 && image.width <= side && image.height <= side;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    png_image_free(&image);
    return fits || fail("wider or taller than the kit takes");
}

}  // namespace kit
