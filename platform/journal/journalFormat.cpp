// Encoding and checking of recordings. Each record is one byte, the kind in its high four bits
// and a small value or flags in its low four, followed by varints where the answer needs them;
// mouse positions are stored as the change since the last one, so a still mouse costs one byte.
// There is one way to write each answer, and the reader takes no other: a recording it accepts
// is byte for byte what the writer makes of its answers.
#include "platform/journal/journalFormat.h"

#include <cstring>

namespace journal {
namespace {

constexpr char magic[] = "ZUVELOR\n";  // 8 bytes; the newline shows a text-mode mangling
constexpr std::size_t magicBytes = 8;
constexpr std::size_t headerBytes = magicBytes + 2 + 4 + 4;  // magic, version, seed, checksum
constexpr std::uint8_t endKind = 15;

// Low nibble of a scalar record: value + 1 for -1..12; wideValue: a varint follows.
constexpr int smallLimit = 12;
constexpr std::uint8_t wideValue = 14;

constexpr std::uint8_t xMoved = 1;
constexpr std::uint8_t yMoved = 2;
constexpr std::uint8_t queryFailed = 4;

std::uint32_t crcStep(std::uint32_t state, std::string_view bytes) {
    for (const char c : bytes) {
        state ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            state = (state >> 1) ^ (0xEDB88320u & (0u - (state & 1u)));
        }
    }
    return state;
}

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

}  // namespace

const char* kindName(answerKind kind) {
    static const char* const names[] = {"?",         "the mouse position", "the mouse buttons",
                                        "a key",     "the frame's end",    "a sound",
                                        "the music", "a picture's size",   "the high-score table"};
    const auto k = static_cast<std::size_t>(kind);
    return k < sizeof names / sizeof names[0] ? names[k] : "?";
}

std::string recordingWriter::start(std::uint32_t seed) {
    std::string header(magic, magicBytes);
    header.push_back(static_cast<char>(formatVersion & 0xFF));
    header.push_back(static_cast<char>(formatVersion >> 8));
    putU32(header, seed);
    putU32(header, ~crcStep(0xFFFFFFFFu, header));
    crcState = crcStep(crcState, header);
    return header;
}

void recordingWriter::put(std::string_view bytes) {
    pending.append(bytes);
    crcState = crcStep(crcState, bytes);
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
    putU32(end, ~crcStep(crcState, end));
    return out + end;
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
    if (bytes.size() < headerBytes) {
        error = "cut short inside its header";
        return false;
    }
    const int version = static_cast<std::uint8_t>(bytes[magicBytes]) |
                        static_cast<std::uint8_t>(bytes[magicBytes + 1]) << 8;
    if (version != formatVersion) {
        error = "a recording of format version " + std::to_string(version) +
                "; this game plays version " + std::to_string(formatVersion);
        return false;
    }
    if (getU32(bytes, headerBytes - 4) != ~crcStep(0xFFFFFFFFu, bytes.substr(0, headerBytes - 4))) {
        error = "the header's checksum does not match";
        return false;
    }
    facts.seed = getU32(bytes, magicBytes + 2);
    at = answersStart = headerBytes;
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

// One record into a; false with error set at a byte that starts no record, or at the file's end.
bool recordingReader::readRecord(answer& a, std::string& error) {
    const std::size_t start = at;
    const auto head = static_cast<std::uint8_t>(bytes[at++]);
    const int kind = head >> 4;
    const std::uint8_t low = head & 0x0F;
    a = answer{};
    a.kind = static_cast<answerKind>(kind);
    bool ok = true;
    std::uint32_t v = 0;
    if (a.kind == answerKind::mousePos) {
        ok = (low & ~(xMoved | yMoved | queryFailed)) == 0 &&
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
    } else if (a.kind == answerKind::table) {
        ok = low == 0;
        for (int& score : a.table) {
            ok = ok && readVarint(v);
            score = static_cast<int>(unzigzag(v));
        }
    } else if (kind >= static_cast<int>(answerKind::buttons) &&
               kind <= static_cast<int>(answerKind::imageSize)) {
        ok = low <= wideValue && (low != wideValue || readVarint(v));
        a.value = low == wideValue ? static_cast<int>(unzigzag(v)) : low - 1;
        ok = ok && (low != wideValue || a.value < -1 || a.value > smallLimit);
        if (ok && hasCoordinates(a)) {
            ok = readVarint(v);
            a.x = static_cast<int>(unzigzag(v));
            ok = ok && readVarint(v);
            a.y = static_cast<int>(unzigzag(v));
        }
    } else {
        ok = false;
    }
    if (!ok) {
        error = at >= bytes.size() && kind != 0 && kind != endKind
                    ? "cut short"
                    : "garbled at byte " + std::to_string(start);
    }
    return ok;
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
    if (getU32(bytes, start + 5) != ~crcStep(0xFFFFFFFFu, bytes.substr(0, start + 5))) {
        error = "the checksum does not match: the recording was changed or damaged";
        return false;
    }
    facts.frames = static_cast<int>(getU32(bytes, start + 1));
    if (facts.frames != framesSeen) {
        error = "its end counts " + std::to_string(facts.frames) + " frames but it holds " +
                std::to_string(framesSeen);
        return false;
    }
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
