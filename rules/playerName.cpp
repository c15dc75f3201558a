// The board's name rule over UTF-8, for the board and the game alike: decoded here, since a name
// is counted in characters and a byte that does not decode would reach the board as something
// else.
#include "rules/playerName.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

constexpr std::size_t longestName = 20;

struct codeRange {
    char32_t first;
    char32_t last;
};

// Controls (Cc), format characters (Cf), line and paragraph separators, private use and
// noncharacters: what can hide, reorder or fake text on a board.
constexpr std::array<codeRange, 24> unprintable = {{
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x206F},   {0xE000, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE007F}, {0xF0000, 0x10FFFF},
}};

bool printable(char32_t c) {
    if ((c & 0xFFFE) == 0xFFFE) {
        return false;  // U+FFFE, U+FFFF and the same two at the end of every plane
    }
    for (const codeRange& range : unprintable) {
        if (c >= range.first && c <= range.last) {
            return false;
        }
    }
    return true;
}

// The code point starting at text[at], advancing at past it; nothing for a byte sequence that is
// not UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> decodeOne(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    int more = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        more = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at <= static_cast<std::size_t>(more)) {
        return std::nullopt;
    }
    for (int i = 1; i <= more; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    at += more + 1;
    return c;
}

}  // namespace

std::string playerNameProblem(std::string_view name) {
    std::size_t characters = 0;
    std::size_t at = 0;
    bool blank = true;
    while (at < name.size()) {
        const std::optional<char32_t> c = decodeOne(name, at);
        if (!c) {
            return "the name is not valid UTF-8";
        }
        if (!printable(*c)) {
            return "the name holds a control, format or private-use character";
        }
        blank = blank && (*c == ' ' || *c == 0xA0 || *c == 0x3000);
        ++characters;
    }
    if (characters == 0 || blank) {
        return "the name is empty";
    }
    if (characters > longestName) {
        return "the name is longer than " + std::to_string(longestName) + " characters";
    }
    return {};
}
