// PNG decoding through libpng's simplified png_image API, which reports every error as a result
// instead of a longjmp into our code. Pixel memory is taken only once the file's compressed data
// could fill it: a header alone may claim a quarter of a gigabyte.
#include "platform/png/pngFile.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/platform.h"

namespace kit {
namespace {

// Deflate packs at most 258 bytes into two bits: no stream unpacks to more than this many
// bytes for each compressed byte.
constexpr std::uint64_t maxDeflateRatio = 1032;
constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool fail(std::string* why, const char* reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

int channelsOf(int colourType) {
    switch (colourType) {
        case 2:  // RGB
            return 3;
        case 4:  // grey and alpha
            return 2;
        case 6:  // RGBA
            return 4;
        default:  // grey, palette
            return 1;
    }
}

// What the chunks say: the pixel bytes the header claims (before any filtering) and the bytes
// of compressed data that are really there.
struct chunkTotals {
    std::uint64_t claimedBytes = 0;
    std::uint64_t compressedBytes = 0;
};

chunkTotals readChunks(const std::uint8_t* data, std::size_t size) {
    chunkTotals totals;
    std::size_t pos = sizeof pngSignature;
    while (pos + 8 <= size) {
        const std::uint64_t length = bigEndian32(data + pos);
        const std::uint8_t* type = data + pos + 4;
        const std::uint64_t present = std::min<std::uint64_t>(length, size - pos - 8);
        if (std::memcmp(type, "IHDR", 4) == 0 && present >= 13) {
            const std::uint8_t* header = data + pos + 8;
            const std::uint64_t bits =
                static_cast<std::uint64_t>(header[8]) * channelsOf(header[9]);
            const std::uint64_t rowBytes = (bigEndian32(header) * bits + 7) / 8;
            const std::uint64_t rows = bigEndian32(header + 4);
            // Sides of 2^32 would wrap the product and let a huge claim pass as a small one.
            totals.claimedBytes =
                rows != 0 && rowBytes > UINT64_MAX / rows ? UINT64_MAX : rowBytes * rows;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            totals.compressedBytes += present;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        if (length + 12 > size - pos) {
            break;  // the last chunk is cut short
        }
        pos += 12 + length;  // length, type, data, check
    }
    return totals;
}

// Reads the header, refuses oversized pictures before any pixel memory is taken, then decodes.
bool finishDecode(png_image& image, int maxSide, rgbaPicture& out, std::string* why) {
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
        image.height > static_cast<png_uint_32>(maxSide)) {
        png_image_free(&image);
        return fail(why, "wider or taller than the kit takes");
    }
    // Held against the pixels it unpacks to, not its own bit depth: a 1-bit file of a few
    // kilobytes may claim a side of 8192 and cost 256 MiB as RGBA.
    if (static_cast<std::uint64_t>(image.width) * image.height >
        static_cast<std::uint64_t>(MaxImagePixels)) {
        png_image_free(&image);
        return fail(why, "more pixels than the kit takes");
    }
    image.format = PNG_FORMAT_RGBA;
    try {
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            const std::string message = image.message;
            png_image_free(&image);
            return fail(why, message.empty() ? "corrupt" : message.c_str());
        }
        out.width = static_cast<int>(image.width);
        out.height = static_cast<int>(image.height);
        out.pixels = std::move(pixels);
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return fail(why, "not enough memory for its pixels");
    }
    return true;
}

}  // namespace

bool readPictureFile(const char* path, int maxSide, std::vector<std::uint8_t>& bytes,
                     std::string* why) {
    if (path == nullptr) {
        return fail(why, "no file named");
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) {
        return fail(why, std::strerror(errno));
    }
    // Only a regular file of a size a picture the kit takes could have: a device, a pipe or a
    // file of gigabytes would otherwise be read into memory whole before anything is checked.
    struct stat info {};
    const std::uint64_t side = static_cast<std::uint64_t>(maxSide > 0 ? maxSide : 0);
    if (::fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        return fail(why, "not a regular file");
    }
    if (static_cast<std::uint64_t>(info.st_size) > side * side * 8 + (1u << 20)) {
        return fail(why, "larger than any picture the kit takes");
    }
    try {
        bytes.clear();
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        std::uint8_t block[1 << 16];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, file.get())) > 0;) {
            bytes.insert(bytes.end(), block, block + got);
        }
        if (std::ferror(file.get())) {
            return fail(why, std::strerror(errno));
        }
        return true;
    } catch (const std::bad_alloc&) {
        return fail(why, "not enough memory to read it");
    }
}

bool decodePngFile(const char* path, int maxSide, rgbaPicture& out, std::string* why) {
    std::vector<std::uint8_t> bytes;
    return readPictureFile(path, maxSide, bytes, why) &&
           decodePngMemory(bytes.data(), bytes.size(), maxSide, out, why);
}

bool decodePngMemory(const void* data, std::size_t size, int maxSide, rgbaPicture& out,
                     std::string* why) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes == nullptr || size < sizeof pngSignature ||
        std::memcmp(bytes, pngSignature, sizeof pngSignature) != 0) {
        return fail(why, "not a PNG file");
    }
    const chunkTotals totals = readChunks(bytes, size);
    if (totals.claimedBytes > totals.compressedBytes * maxDeflateRatio) {
        return fail(why, "too little picture data for the size its header claims");
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        const std::string message = image.message;
        png_image_free(&image);
        return fail(why, message.empty() ? "corrupt" : message.c_str());
    }
    return finishDecode(image, maxSide, out, why);
}

}  // namespace kit
