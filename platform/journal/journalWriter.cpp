// Writing recordings: the header, the answers of each frame and the end mark after them. Mouse
// positions are stored as the change since the last one, so a still mouse costs one byte. There
// is one way to write each answer, which is the only way the reader takes.
#include <utility>

#include "platform/journal/journalBytes.h"
#include "platform/journal/journalFormat.h"

namespace journal {

using namespace layout;

namespace {

// Seven bits per byte, lowest first, with the high bit set on every byte but the last: 300 is
// written as 0xAC 0x02.
void putVarint(std::string& out, std::uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void putSigned(std::string& out, int v) {
    putVarint(out, zigzag(static_cast<std::uint32_t>(v)));
}

// The text is clipped to longestHeaderText before its length byte is written, so the length always
// matches the bytes appended.
void putText(std::string& out, std::string_view text) {
    text = text.substr(0, longestHeaderText);
    out.push_back(static_cast<char>(text.size()));
    out.append(text);
}

}  // namespace

// The header's checksum covers the magic, version, seed and texts; crcState then starts from the
// header with that checksum included, and every later byte is chained onto it.
std::string recordingWriter::start(const recordingFacts& header) {
    const auto version = static_cast<std::uint16_t>(header.version);
    std::string bytes(magic, magicBytes);
    bytes.push_back(static_cast<char>(version & 0xFF));
    bytes.push_back(static_cast<char>(version >> 8));
    putU32(bytes, header.seed);
    if (version != firstVersion) {
        putText(bytes, header.gameVersion);
        putText(bytes, header.kit);
    }
    putU32(bytes, crcOf(0, bytes));
    crcState = crcOf(0, bytes);
    return bytes;
}

void recordingWriter::put(std::string_view bytes) {
    pending.append(bytes);
    crcState = crcOf(crcState, bytes);
}

void recordingWriter::add(const answer& a) {
    // The kind fills the high four bits of the head byte; the low four carry flags or a small
    // value.
    std::string rec(1, static_cast<char>(static_cast<std::uint8_t>(a.kind) << 4));
    auto& head = reinterpret_cast<std::uint8_t&>(rec[0]);
    if (a.kind == answerKind::mousePos) {
        if (a.value == -1) {
            head |= queryFailed;
        } else {
            // Unsigned subtraction wraps, so a move left or up is still a delta. From (10, 20) to
            // (12, 20): xMoved only, then one varint. A still mouse writes the head byte alone. A
            // failed query leaves lastX and lastY as they were.
            const std::uint32_t dx = static_cast<std::uint32_t>(a.x) - lastX;
            const std::uint32_t dy = static_cast<std::uint32_t>(a.y) - lastY;
            head |= (dx != 0 ? xMoved : 0) | (dy != 0 ? yMoved : 0);
            for (const std::uint32_t d : {dx, dy}) {
                if (d != 0) {
                    putVarint(rec, zigzag(d));
                }
            }
            lastX = a.x;
            lastY = a.y;
        }
    } else if (a.kind == answerKind::table) {
        for (const int score : a.table) {
            putSigned(rec, score);
        }
    } else if (a.kind == answerKind::state) {
        for (std::size_t p = 0; p < statePartCount; ++p) {
            if (p < firstHashPart) {
                putSigned(rec, static_cast<int>(a.state[p]));
            } else {
                putU32(rec, a.state[p]);
            }
        }
    } else if (a.kind == answerKind::gameEnd) {
        putSigned(rec, a.value);
    } else if (a.kind == answerKind::roundSeed) {
        head |= static_cast<std::uint8_t>(a.value == roundSeedGiven ? roundSeedGiven : 0);
        if (a.value == roundSeedGiven) {
            putVarint(rec, a.seed);
        }
    } else if (a.value >= -1 && a.value <= smallLimit) {
        head |= static_cast<std::uint8_t>(a.value + 1);
    } else {
        head |= wideValue;
        putSigned(rec, a.value);
    }
    if (hasCoordinates(a)) {
        putSigned(rec, a.x);
        putSigned(rec, a.y);
    }
    if (a.kind == answerKind::pump) {
        ++frameCount;
    }
    put(rec);
}

std::string recordingWriter::takeFrame(bool finished) {
    // A moved-from string is only valid, not surely empty, so it is cleared.
    std::string out = std::move(pending);
    pending.clear();
    std::string end(1, static_cast<char>(endKind << 4 | (finished ? 1 : 0)));
    putU32(end, static_cast<std::uint32_t>(frameCount));
    // This checksum chains from crcState but does not advance it, so the next frame's checksum
    // leaves out this end record.
    putU32(end, crcOf(crcState, end));
    return out + end;
}

}  // namespace journal
