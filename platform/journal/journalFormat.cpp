// Encoding and checking of recordings. Each record is one byte, the kind in its high four bits
// and a small value or flags in its low four, followed by varints where the answer needs them;
// mouse positions are stored as the change since the last one, so a still mouse costs one byte.
// There is one way to write each answer, and the reader takes no other: a recording it accepts
// is byte for byte what the writer makes of its answers, and holds only answers a kit can give.
#include "platform/journal/journalFormat.h"

#include <cstring>

#if __has_include(<zlib.h>)
#include <zlib.h>
#define ZUVELO_HAVE_ZLIB 1
#endif

namespace journal {
namespace {

constexpr char magic[] = "ZUVELOR\n";  // 8 bytes; the newline shows a text-mode mangling
constexpr std::size_t magicBytes = 8;
constexpr std::size_t seedAt = magicBytes + 2;
constexpr std::size_t fixedHeaderBytes = seedAt + 4;  // magic, version, seed
constexpr std::size_t checksumBytes = 4;
constexpr std::uint8_t endKind = 15;

// Low nibble of a scalar record: value + 1 for -1..12; wideValue: a varint follows.
constexpr int smallLimit = 12;
constexpr std::uint8_t wideValue = 14;

constexpr std::uint8_t xMoved = 1;
constexpr std::uint8_t yMoved = 2;
constexpr std::uint8_t queryFailed = 4;

// The state parts before this one are small numbers (varints); from it on, hashes (4 bytes).
constexpr std::size_t firstHashPart = static_cast<std::size_t>(statePart::shots);

// The CRC-32 of zlib, carried on over more bytes: crcOf(crcOf(0, a), b) is the CRC of a + b.
#ifdef ZUVELO_HAVE_ZLIB
std::uint32_t crcOf(std::uint32_t crc, std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}
#else
// The page's C library has no zlib: the same polynomial, bit by bit.
std::uint32_t crcOf(std::uint32_t crc, std::string_view bytes) {
    crc = ~crc;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}
#endif

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(v >> (8 * i)));
    }
}

std::uint32_t getU32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    }
    return v;
}

std::uint32_t zigzag(std::uint32_t delta) {
    return (delta << 1) ^ (0u - (delta >> 31));
}

std::uint32_t unzigzag(std::uint32_t v) {
    return (v >> 1) ^ (0u - (v & 1u));
}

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

bool hasCoordinates(const answer& a) {
    return a.kind == answerKind::imageSize && a.value != -1;
}

bool within(int v, int low, int high) {
    return v >= low && v <= high;
}

// Text in a header: printable ASCII, so a name can never carry a line break into a message.
bool printable(std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

void putText(std::string& out, std::string_view text) {
    text = text.substr(0, longestHeaderText);
    out.push_back(static_cast<char>(text.size()));
    out.append(text);
}

}  // namespace

const char* kindName(answerKind kind) {
    static const char* const names[] = {"?",
                                        "the mouse position",
                                        "the mouse buttons",
                                        "a key",
                                        "the frame's end",
                                        "a sound",
                                        "the music",
                                        "a picture's size",
                                        "the high-score table",
                                        "a check of the game's state",
                                        "the end of a game"};
    const auto k = static_cast<std::size_t>(kind);
    return k < sizeof names / sizeof names[0] ? names[k] : "?";
}

const char* statePartName(statePart part) {
    static const char* const names[statePartCount] = {"timer",    "score", "cue",     "shade",
                                                      "aim mode", "shots", "targets", "item"};
    const auto p = static_cast<std::size_t>(part);
    return p < statePartCount ? names[p] : "?";
}

bool answerInRange(const answer& a) {
    switch (a.kind) {
        case answerKind::mousePos:
            return a.value == -1 || (a.value == 0 && within(a.x, -farthestMouse, farthestMouse) &&
                                     within(a.y, -farthestMouse, farthestMouse));
        case answerKind::buttons:
            return within(a.value, 0, allButtons);
        case answerKind::key:
        case answerKind::sound:
        case answerKind::music:
            return within(a.value, -1, 1);
        case answerKind::pump:
            return within(a.value, -1, 0);
        case answerKind::imageSize:
            return a.value == -1 || (a.value == 0 && within(a.x, 0, largestPictureSide) &&
                                     within(a.y, 0, largestPictureSide));
        case answerKind::table:
        case answerKind::state:
        case answerKind::gameEnd:
            return true;
    }
    return false;
}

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
    std::string rec(1, static_cast<char>(static_cast<std::uint8_t>(a.kind) << 4));
    auto& head = reinterpret_cast<std::uint8_t&>(rec[0]);
    if (a.kind == answerKind::mousePos) {
        if (a.value == -1) {
            head |= queryFailed;
        } else {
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
    std::string out = std::move(pending);
    pending.clear();
    std::string end(1, static_cast<char>(endKind << 4 | (finished ? 1 : 0)));
    putU32(end, static_cast<std::uint32_t>(frameCount));
    putU32(end, crcOf(crcState, end));
    return out + end;
}

bool recordingReader::readText(std::string& text) {
    if (at >= bytes.size()) {
        return false;
    }
    const auto length = static_cast<std::uint8_t>(bytes[at++]);
    if (length > longestHeaderText || bytes.size() - at < length) {
        return false;
    }
    text.assign(bytes.substr(at, length));
    at += length;
    return printable(text);
}

bool recordingReader::readHeader(recordingFacts& facts, std::string& error) {
    const std::size_t known = bytes.size() < magicBytes ? bytes.size() : magicBytes;
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    if (bytes.substr(0, known) != std::string_view(magic, known)) {
        error = "not a Zuvelo recording";
        return false;
    }
    if (bytes.size() < fixedHeaderBytes + checksumBytes) {
        error = "cut short inside its header";
        return false;
    }
    version = static_cast<std::uint8_t>(bytes[magicBytes]) |
              static_cast<std::uint8_t>(bytes[magicBytes + 1]) << 8;
    if (version != formatVersion && version != firstVersion) {
        error = "a recording of format version " + std::to_string(version) +
                "; this game plays versions " + std::to_string(firstVersion) + " and " +
                std::to_string(formatVersion);
        return false;
    }
    facts = recordingFacts{};
    facts.version = version;
    facts.seed = getU32(bytes, seedAt);
    at = fixedHeaderBytes;
    if (version != firstVersion && !(readText(facts.gameVersion) && readText(facts.kit))) {
        error = at >= bytes.size() ? "cut short inside its header" : "its header is garbled";
        return false;
    }
    if (bytes.size() - at < checksumBytes) {
        error = "cut short inside its header";
        return false;
    }
    if (getU32(bytes, at) != crcOf(0, bytes.substr(0, at))) {
        error = "the header's checksum does not match";
        return false;
    }
    at = answersStart = at + checksumBytes;
    return true;
}

bool recordingReader::readVarint(std::uint32_t& v) {
    v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (at >= bytes.size()) {
            return false;
        }
        const auto b = static_cast<std::uint8_t>(bytes[at++]);
        if (shift == 28 && b > 0x0F) {
            return false;  // more than 32 bits
        }
        v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) {
            return b != 0 || shift == 0;  // written in the fewest bytes, as the writer does
        }
    }
    return false;
}

// The rest of a record after its first byte, whose low four bits are low; false when garbled.
bool recordingReader::readValue(answer& a, std::uint8_t low) {
    std::uint32_t v = 0;
    switch (a.kind) {
        case answerKind::mousePos: {
            bool ok = (low & ~(xMoved | yMoved | queryFailed)) == 0 &&
                      ((low & queryFailed) == 0 || low == queryFailed);
            a.value = (low & queryFailed) != 0 ? -1 : 0;
            ok = ok && ((low & xMoved) == 0 || (readVarint(v) && v != 0));
            a.x = lastX = static_cast<int>(static_cast<std::uint32_t>(lastX) + unzigzag(v));
            v = 0;
            ok = ok && ((low & yMoved) == 0 || (readVarint(v) && v != 0));
            a.y = lastY = static_cast<int>(static_cast<std::uint32_t>(lastY) + unzigzag(v));
            if (a.value == -1) {
                a.x = a.y = 0;
            }
            return ok;
        }
        case answerKind::table:
            for (int& score : a.table) {
                if (!readVarint(v)) {
                    return false;
                }
                score = static_cast<int>(unzigzag(v));
            }
            return low == 0;
        case answerKind::state:
            for (std::size_t p = 0; p < statePartCount; ++p) {
                if (p >= firstHashPart && bytes.size() - at >= 4) {
                    a.state[p] = getU32(bytes, at);
                    at += 4;
                } else if (p < firstHashPart && readVarint(v)) {
                    a.state[p] = unzigzag(v);
                } else {
                    return false;
                }
            }
            return low == 0 && version != firstVersion;
        case answerKind::gameEnd:
            if (!readVarint(v)) {
                return false;
            }
            a.value = static_cast<int>(unzigzag(v));
            return low == 0 && version != firstVersion;
        default:
            break;
    }
    const bool ok = low <= wideValue && (low != wideValue || readVarint(v));
    a.value = low == wideValue ? static_cast<int>(unzigzag(v)) : low - 1;
    if (!ok || (low == wideValue && a.value >= -1 && a.value <= smallLimit)) {
        return false;
    }
    if (hasCoordinates(a)) {
        if (!readVarint(v)) {
            return false;
        }
        a.x = static_cast<int>(unzigzag(v));
        if (!readVarint(v)) {
            return false;
        }
        a.y = static_cast<int>(unzigzag(v));
    }
    return true;
}

// One record into a; false with error set at a byte that starts no record, at the file's end,
// or at an answer no kit gives.
bool recordingReader::readRecord(answer& a, std::string& error) {
    const std::size_t start = at;
    const auto head = static_cast<std::uint8_t>(bytes[at++]);
    const int kind = head >> 4;
    a = answer{};
    a.kind = static_cast<answerKind>(kind);
    const bool known = kind >= static_cast<int>(answerKind::mousePos) &&
                       kind <= static_cast<int>(answerKind::gameEnd);
    if (!known || !readValue(a, head & 0x0F)) {
        error =
            at >= bytes.size() && known ? "cut short" : "garbled at byte " + std::to_string(start);
        return false;
    }
    if (!answerInRange(a)) {
        error = std::string("out of range at byte ") + std::to_string(start) + ": " +
                kindName(a.kind) + " that no kit gives";
        return false;
    }
    return true;
}

bool recordingReader::readEnd(recordingFacts& facts, int framesSeen, std::string& error) {
    const std::size_t start = at;
    const auto head = static_cast<std::uint8_t>(bytes[start]);
    if ((head & 0x0F) > 1) {
        error = "garbled at byte " + std::to_string(start);
        return false;
    }
    if (bytes.size() - start < endMarkBytes) {
        error = "cut short inside its end mark";
        return false;
    }
    if (bytes.size() - start > endMarkBytes) {
        error = std::to_string(bytes.size() - start - endMarkBytes) +
                " stray bytes after the end of the recording";
        return false;
    }
    if (getU32(bytes, start + 5) != crcOf(0, bytes.substr(0, start + 5))) {
        error = "the checksum does not match: the recording was changed or damaged";
        return false;
    }
    const std::uint32_t frames = getU32(bytes, start + 1);
    if (frames != static_cast<std::uint32_t>(framesSeen)) {
        error = "its end counts " + std::to_string(frames) + " frames but it holds " +
                std::to_string(framesSeen);
        return false;
    }
    facts.frames = framesSeen;
    facts.finished = (head & 1) != 0;
    return true;
}

bool recordingReader::check(recordingFacts& facts, std::string& error) {
    if (bytes.size() > largestRecording) {
        error = "too large to be a recording";
        return false;
    }
    if (!readHeader(facts, error)) {
        return false;
    }
    int frames = 0;
    answer a;
    for (;;) {
        if (at >= bytes.size()) {
            error = "cut short after frame " + std::to_string(frames) + ": it has no end";
            return false;
        }
        if (static_cast<std::uint8_t>(bytes[at]) >> 4 == endKind) {
            break;
        }
        if (!readRecord(a, error)) {
            if (error == "cut short") {
                error += " in frame " + std::to_string(frames + 1);
            }
            return false;
        }
        frames += a.kind == answerKind::pump ? 1 : 0;
        if (a.kind == answerKind::gameEnd) {
            facts.scores.push_back(a.value);
        }
    }
    if (!readEnd(facts, frames, error)) {
        return false;
    }
    at = answersStart;
    lastX = lastY = 0;
    return true;
}

bool recordingReader::next(answer& a) {
    if (at >= bytes.size() || static_cast<std::uint8_t>(bytes[at]) >> 4 == endKind) {
        return false;
    }
    std::string ignored;
    return readRecord(a, ignored);
}

}  // namespace journal
