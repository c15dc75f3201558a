// Reading and checking recordings: the whole file is walked before the first answer is taken,
// and only what the writer makes is accepted, so a recording that passes is byte for byte what
// the writer makes of its answers, and holds only answers a kit can give.
#include "platform/journal/journalBytes.h"
#include "platform/journal/journalFormat.h"

namespace journal {

using namespace layout;

namespace {

// Text in a header: printable ASCII, so a name can never carry a line break into a message.
bool printable(std::string_view text) {
    for (const char c : text) {
        // A byte below the space or above the tilde fails either way char is signed: with signed
        // char, bytes from 0x80 up are negative and fail the first test; with unsigned char, they
        // fail the second.
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A header text is one length byte, then that many bytes, at most longestHeaderText. The length is
// checked against the bytes left, never by adding to at, so it cannot overflow. at moves past the
// text even when it is refused as unprintable.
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
    // Only as much of the magic as the file holds is compared. A short file such as "ZUV" matches
    // its first 3 bytes and is reported as cut short, not as a stranger.
    const std::size_t known = bytes.size() < magicBytes ? bytes.size() : magicBytes;
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    if (bytes.substr(0, known) != std::string_view(magic, known)) {
        error = "not a Zuvelo recording";
        return false;
    }
    // The smallest header, that of version 1: 8 magic bytes, 2 version bytes, 4 seed bytes and the
    // 4-byte checksum, 18 in all.
    if (bytes.size() < fixedHeaderBytes + checksumBytes) {
        error = "cut short inside its header";
        return false;
    }
    // The version is two bytes, low byte first, so 03 00 reads as 3.
    version = static_cast<std::uint8_t>(bytes[magicBytes]) |
              static_cast<std::uint8_t>(bytes[magicBytes + 1]) << 8;
    if (version < firstVersion || version > formatVersion) {
        error = "a recording of format version " + std::to_string(version) +
                "; this game plays versions " + std::to_string(firstVersion) + " to " +
                std::to_string(formatVersion);
        return false;
    }
    // Starts from a fresh value so a reused facts keeps nothing from an earlier recording, such as
    // its scores.
    facts = recordingFacts{};
    facts.version = version;
    facts.seed = getU32(bytes, seedAt);
    at = fixedHeaderBytes;
    // Version 1 has no texts; later versions hold the game's version and then the kit.
    if (version != firstVersion && !(readText(facts.gameVersion) && readText(facts.kit))) {
        // Running off the file's end is told as cut short; any other refusal of a text is told as
        // garbled.
        error = at >= bytes.size() ? "cut short inside its header" : "its header is garbled";
        return false;
    }
    if (bytes.size() - at < checksumBytes) {
        error = "cut short inside its header";
        return false;
    }
    // The header's checksum covers everything from the magic to the end of the texts, started from
    // 0.
    if (getU32(bytes, at) != crcOf(0, bytes.substr(0, at))) {
        error = "the header's checksum does not match";
        return false;
    }
    // answersStart is kept so that check() can come back here once it has walked the whole file.
    at = answersStart = at + checksumBytes;
    return true;
}

// A varint holds seven bits a byte, lowest first, with the high bit set on every byte but the
// last. For example, 300 is 0xAC 0x02. A fifth byte may add only the four bits left of 32.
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
            // A last byte of 0 after others is padding, as in 0x80 0x00 for 0. Refusing it keeps a
            // single encoding for each value.
            return b != 0 || shift == 0;  // written in the fewest bytes, as the writer does
        }
    }
    return false;
}

// The rest of a record after its first byte, whose low four bits are low; false when garbled.
bool recordingReader::readValue(answer& a, std::uint8_t low) {
    std::uint32_t v = 0;
    switch (a.kind) {
        // Only the three flags may be set, and a failed query stands alone (low == queryFailed).
        // Each coordinate is a zigzag delta from the previous one. A moved flag with a zero delta
        // is refused, because the writer leaves the flag clear then. Example: lastX 100 and varint
        // 5 give unzigzag 5 = -3, so x is 97.
        case answerKind::mousePos: {
            bool ok = (low & ~(xMoved | yMoved | queryFailed)) == 0 &&
                      ((low & queryFailed) == 0 || low == queryFailed);
            a.value = (low & queryFailed) != 0 ? -1 : 0;
            ok = ok && ((low & xMoved) == 0 || (readVarint(v) && v != 0));
            // The sum is taken unsigned so that wrapping is defined; answerInRange then refuses a
            // position no window gives.
            a.x = lastX = static_cast<int>(static_cast<std::uint32_t>(lastX) + unzigzag(v));
            v = 0;
            ok = ok && ((low & yMoved) == 0 || (readVarint(v) && v != 0));
            a.y = lastY = static_cast<int>(static_cast<std::uint32_t>(lastY) + unzigzag(v));
            // A failed query moves nothing, so lastX and lastY stay as they were; only the
            // answer's own position is cleared.
            if (a.value == -1) {
                a.x = a.y = 0;
            }
            return ok;
        }
        // The table is five zigzag varints with a zero low nibble.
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
                // Parts before firstHashPart are zigzag varints; from it on, raw 4-byte hashes.
                // The subtraction cannot wrap because at never passes the end. Version 1 holds no
                // checks of the game.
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
        // The low nibble is the value itself. A varint seed follows only a given seed, and only
        // from roundSeedVersion on.
        case answerKind::roundSeed:
            a.value = low;
            if (low == roundSeedGiven && !readVarint(a.seed)) {
                return false;
            }
            return (low == roundSeedPending || low == roundSeedGiven) &&
                   version >= roundSeedVersion;
        default:
            break;
    }
    // For the other scalars, a nibble from 0 to 13 is the value plus one, so 0 is -1 and 13 is 12.
    // A wideValue nibble takes a zigzag varint instead, which must lie outside -1..12, since the
    // writer would have used the nibble for those.
    const bool ok = low <= wideValue && (low != wideValue || readVarint(v));
    a.value = low == wideValue ? static_cast<int>(unzigzag(v)) : low - 1;
    if (!ok || (low == wideValue && a.value >= -1 && a.value <= smallLimit)) {
        return false;
    }
    // A successful picture size then carries its width and height as zigzag varints, whole values
    // rather than deltas.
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

namespace {

// Why a, an answer no kit gives, is out of range: the mouse with where it was, the rest by kind.
std::string outOfRange(const answer& a, std::size_t byte, int frame) {
    std::string why = "out of range at byte " + std::to_string(byte) + " in frame " +
                      std::to_string(frame) + ": " + kindName(a.kind);
    if (a.kind == answerKind::mousePos && a.value == 0) {
        return why + " at (" + std::to_string(a.x) + ", " + std::to_string(a.y) +
               "), farther outside the " + std::to_string(pictureWidth) + " x " +
               std::to_string(pictureHeight) + " picture than any window reports";
    }
    return why + " that no kit gives";
}

}  // namespace

// One record of frame into a; false with error set at a byte that starts no record, at the
// file's end, or at an answer no kit gives.
bool recordingReader::readRecord(answer& a, int frame, std::string& error) {
    // Callers make sure at is inside the bytes. The kind is the high nibble, and only mousePos to
    // roundSeed are known. The answer is cleared first, so fields the kind does not carry are
    // zero.
    const std::size_t start = at;
    const auto head = static_cast<std::uint8_t>(bytes[at++]);
    const int kind = head >> 4;
    a = answer{};
    a.kind = static_cast<answerKind>(kind);
    const bool known = kind >= static_cast<int>(answerKind::mousePos) &&
                       kind <= static_cast<int>(answerKind::roundSeed);
    if (!known || !readValue(a, head & 0x0F)) {
        // The exact text "cut short" is matched by check() to add the frame, so it must not
        // change.
        error =
            at >= bytes.size() && known ? "cut short" : "garbled at byte " + std::to_string(start);
        return false;
    }
    if (!answerInRange(a)) {
        error = outOfRange(a, start, frame);
        return false;
    }
    return true;
}

// The end mark is its head, the frame count at start + 1 and the checksum at start + 5. The head's
// low nibble is 1 for a finished recording or 0 for one stopped early.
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
    // The checksum covers every byte before it, including the header's checksum, the end head and
    // the frame count.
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

// A recording holds one round seed at most, before its first game ends, and asks no more once
// it came: the game stops asking then, so anything else was written by some other hand (a seed
// after the game would rank a game played on a seed of the player's choosing).
bool recordingReader::noteRoundSeed(const answer& a, std::size_t start, int frame,
                                    recordingFacts& facts, std::string& error) {
    // A pending seed is refused on the same terms as a given one.
    const char* after = facts.hasRoundSeed      ? "after the round's seed came"
                        : !facts.scores.empty() ? "after a game ended"
                                                : nullptr;
    if (after) {
        error = std::string(a.value == roundSeedGiven ? "a round seed" : "a pending round seed") +
                " at byte " + std::to_string(start) + " in frame " + std::to_string(frame) + ", " +
                after;
        return false;
    }
    if (a.value == roundSeedGiven) {
        facts.hasRoundSeed = true;
        facts.roundSeed = a.seed;
        facts.roundFrame = frame;
    }
    return true;
}

bool recordingReader::check(recordingFacts& facts, std::string& error) {
    // Size is checked first, so an oversized file is never walked.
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
        // The end mark is recognised by its high nibble before any record is read.
        if (static_cast<std::uint8_t>(bytes[at]) >> 4 == endKind) {
            break;
        }
        const std::size_t start = at;
        // A record belongs to the frame that the next pump closes, and frames are counted from 1,
        // so this is frames + 1.
        if (!readRecord(a, frames + 1, error)) {
            if (error == "cut short") {
                error += " in frame " + std::to_string(frames + 1);
            }
            return false;
        }
        frames += a.kind == answerKind::pump ? 1 : 0;
        if (a.kind == answerKind::gameEnd) {
            facts.scores.push_back(a.value);
        }
        if (a.kind == answerKind::roundSeed && !noteRoundSeed(a, start, frames + 1, facts, error)) {
            return false;
        }
    }
    if (!readEnd(facts, frames, error)) {
        return false;
    }
    // Rewind for next(). The mouse deltas must start again from (0, 0), or next() would decode
    // them from the last position walked.
    at = answersStart;
    lastX = lastY = 0;
    return true;
}

bool recordingReader::nextIs(answerKind kind) const {
    // Only the high nibble of the next byte is looked at; at does not move.
    return at < bytes.size() && static_cast<std::uint8_t>(bytes[at]) >> 4 == static_cast<int>(kind);
}

// Relies on check() having passed. The frame and error are only for messages, which next() drops.
bool recordingReader::next(answer& a) {
    if (at >= bytes.size() || static_cast<std::uint8_t>(bytes[at]) >> 4 == endKind) {
        return false;
    }
    std::string ignored;
    return readRecord(a, 0, ignored);
}

}  // namespace journal
