// The byte-level pieces that the recording's writer and reader share, so that both hold one
// definition of the layout: the magic, the record heads, integers, varints and the checksum.
// Only the format's own files include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/journal/journalFormat.h"

#if __has_include(<zlib.h>)
#include <zlib.h>
#define ZUVELO_HAVE_ZLIB 1
#endif

namespace journal::layout {

inline constexpr char magic[] = "ZUVELOR\n";  // 8 bytes; the newline shows a text-mode mangling
constexpr std::size_t magicBytes = 8;
constexpr std::size_t seedAt = magicBytes + 2;
constexpr std::size_t fixedHeaderBytes = seedAt + 4;  // magic, version, seed
constexpr std::size_t checksumBytes = 4;
constexpr std::uint8_t endKind = 15;

// Low nibble of a scalar record: value + 1 for -1..12; wideValue: a varint follows.
constexpr int smallLimit = 12;
constexpr std::uint8_t wideValue = 14;

// Low nibble of a mouse record.
constexpr std::uint8_t xMoved = 1;
constexpr std::uint8_t yMoved = 2;
constexpr std::uint8_t queryFailed = 4;

// The state parts before this one are small numbers (varints); from it on, hashes (4 bytes).
constexpr std::size_t firstHashPart = static_cast<std::size_t>(statePart::shots);

// The CRC-32 of zlib, carried on over more bytes: crcOf(crcOf(0, a), b) is the CRC of a + b.
#ifdef ZUVELO_HAVE_ZLIB
inline std::uint32_t crcOf(std::uint32_t crc, std::string_view data) {
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}
#else
// The page's C library has no zlib: the same polynomial, bit by bit.
inline std::uint32_t crcOf(std::uint32_t crc, std::string_view data) {
    crc = ~crc;
    for (const char c : data) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}
#endif

inline void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(v >> (8 * i)));
    }
}

inline std::uint32_t getU32(std::string_view data, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + i])) << (8 * i);
    }
    return v;
}

inline std::uint32_t zigzag(std::uint32_t delta) {
    return (delta << 1) ^ (0u - (delta >> 31));
}

inline std::uint32_t unzigzag(std::uint32_t v) {
    return (v >> 1) ^ (0u - (v & 1u));
}

// A picture's size carries its width and height after the result.
inline bool hasCoordinates(const answer& a) {
    return a.kind == answerKind::imageSize && a.value != -1;
}

}  // namespace journal::layout
