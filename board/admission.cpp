// The admission rules checked when a recording arrives, before any replay: its size, its
// format, its seed, its timing and its length. The replay itself is the checker's.
#include "board/admission.h"

#include <optional>

namespace board {
namespace {

// The next code point of valid, shortest-form UTF-8 starting at at; nullopt for bad bytes.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (extra < 0 || lead > 0xF4 || text.size() - at <= static_cast<std::size_t>(extra)) {
        return std::nullopt;
    }
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0) != 0x80) {
            return std::nullopt;
        }
        cp = cp << 6 | (c & 0x3F);
    }
    constexpr char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < shortest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    at += extra + 1;
    return cp;
}

struct codeRange {
    char32_t first, last;
};

// Controls (Cc), format characters (Cf), line and paragraph separators, private use and
// noncharacters: what can hide, reorder or fake text on a board.
constexpr codeRange unprintable[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x206F},   {0xE000, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE007F}, {0xF0000, 0x10FFFF},
};

bool isPrintable(char32_t cp) {
    if ((cp & 0xFFFE) == 0xFFFE) {
        return false;  // U+FFFE, U+FFFF and their kin in every plane
    }
    for (const codeRange& r : unprintable) {
        if (cp >= r.first && cp <= r.last) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string nameProblem(std::string_view name) {
    std::size_t at = 0;
    std::size_t count = 0;
    bool blank = true;
    while (at < name.size()) {
        const auto cp = nextCodePoint(name, at);
        if (!cp) {
            return "the name is not valid UTF-8";
        }
        if (!isPrintable(*cp)) {
            return "the name holds a control, format or private-use character";
        }
        blank = blank && (*cp == ' ' || *cp == 0x3000 || *cp == 0xA0);
        ++count;
    }
    if (count == 0 || blank) {
        return "the name is empty";
    }
    if (count > longestName) {
        return "the name is longer than " + std::to_string(longestName) + " characters";
    }
    return {};
}

std::string arrivalProblem(const gameRow& game, std::string_view recording, std::int64_t nowMs) {
    if (recording.size() > largestRecordingBytes) {
        return "the recording is larger than " + std::to_string(largestRecordingBytes / 1024) +
               " KB";
    }
    if (nowMs > game.expiresMs) {
        return "the game expired " + std::to_string((nowMs - game.expiresMs) / 1000) +
               " s before its recording arrived";
    }
    recordingSummary facts;
    std::string error;
    if (!summarize(recording, facts, error)) {
        return "not a whole recording: " + error;
    }
    if (facts.version != boardFormatVersion) {
        return "a recording of format version " + std::to_string(facts.version) +
               "; the board takes version " + std::to_string(boardFormatVersion);
    }
    if (facts.seed != game.seed) {
        return "the recording is of another seed than the board issued for this game";
    }
    if (facts.frames > mostFrames) {
        return "the recording is longer than 10 minutes of frames";
    }
    if (!facts.finished || facts.scores.size() != 1) {
        return "the recording does not hold exactly one finished game";
    }
    const std::int64_t playMs = static_cast<std::int64_t>(facts.frames) * frameMs;
    if (nowMs - game.issuedMs < playMs) {
        return "the recording arrived sooner than its " + std::to_string(facts.frames) +
               " frames can be played";
    }
    return {};
}

}  // namespace board
