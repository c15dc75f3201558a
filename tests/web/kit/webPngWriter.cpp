// Writes the small PNG fixtures without libpng, which the web build does not have: RGBA rows in
// stored (uncompressed) deflate blocks, which every decoder reads.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pngWriter.h"

namespace testing_support {
namespace {

using bytes = std::vector<std::uint8_t>;

// Writes PNG test fixtures. writePng checks that the buffer matches the size, puts a filter byte
// before each RGBA row and wraps the rows in a zlib stream of stored blocks. It then emits the
// IHDR, IDAT and IEND chunks, each framed with its length and CRC, and writes them to the path.
// writeSolidPng repeats one RGBA word for every pixel.
void putBig32(bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// Bitwise CRC-32 with the reflected polynomial, an all-ones start and a final inversion, as PNG
// chunks require.
std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // 0 minus the low bit is all ones when that bit is set and zero otherwise, so the
            // polynomial is XORed in only then, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void putChunk(bytes& out, const char* type, const bytes& data) {
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so counting starts after the
    // length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks, with its Adler-32 check.
bytes storedZlib(const bytes& raw) {
    bytes out = {0x78, 0x01};
    constexpr std::size_t blockMax = 65535;
    std::size_t at = 0;
    // A do-while loop, so an empty input still gets one final empty block.
    do {
        const std::size_t length = std::min(blockMax, raw.size() - at);
        // The final-block flag goes only on the last block. For example, 70000 bytes become blocks
        // of 65535 and 4465, and only the second is flagged.
        out.push_back(at + length == raw.size() ? 1 : 0);
        // LEN and its ones' complement NLEN, each written little-endian, unlike the chunk fields.
        for (std::uint16_t v :
             {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(~length)}) {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    } while (at < raw.size());
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t v : raw) {
        // Adler-32 sums modulo 65521, with b in the high half.
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(out, b << 16 | a);
    return out;
}

}  // namespace

bool writePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgba) {
    // A 3 x 2 image needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        return false;
    }
    bytes header;
    putBig32(header, static_cast<std::uint32_t>(width));
    putBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, no interlace
    bytes rows;
    for (int y = 0; y < height; ++y) {
        // Filter byte zero plus four bytes a pixel makes a 3-wide row 13 bytes.
        rows.push_back(0);  // no filter
        const auto row = rgba.begin() + static_cast<std::ptrdiff_t>(y) * width * 4;
        rows.insert(rows.end(), row, row + width * 4);
    }
    bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", storedZlib(rows));
    putChunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

bool writeSolidPng(const std::string& path, int width, int height, std::uint32_t rgba) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        // The high byte goes first, so 0xFF0000FF gives the bytes FF 00 00 FF for red, green, blue
        // and alpha.
        for (int shift = 24; shift >= 0; shift -= 8) {
            pixels.push_back(static_cast<std::uint8_t>(rgba >> shift));
        }
    }
    return writePng(path, width, height, pixels);
}

}  // namespace testing_support
