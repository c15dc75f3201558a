// Colour values and formatted text, the same in every kit: RGBColor packs, and
// DrawTextFontFormat formats into a bounded buffer and draws through the kit's own DrawTextFont.
#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr int formattedTextBytes = 512;  // a line of the game's text, with room to spare

// A text cut at the buffer's end keeps whole UTF-8 characters: drop continuation bytes and the
// lead byte whose character they began.
void endOnWholeCharacter(char* text, int length) {
    if (length < formattedTextBytes) {
        return;
    }
    int end = formattedTextBytes - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) {
        --end;
    }
    if (end > 0 && static_cast<unsigned char>(text[end - 1]) >= 0xC0) {
        --end;
    }
    text[end] = '\0';
}

}  // namespace

Color RGBColor(int r, int g, int b) {
    auto channel = [](int v) { return static_cast<Color>(std::clamp(v, 0, 255)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

int DrawTextFontFormat(int x, int y, Color color, int font, const char* format, ...) {
    if (format == nullptr) {
        return -1;
    }
    char text[formattedTextBytes];
    va_list args;
    va_start(args, format);
    int length = 0;
    if (std::strcmp(format, "%d") == 0) {
        // Every number the game draws: a tenth of the cost of vsnprintf, the same characters.
        length = static_cast<int>(std::to_chars(text, text + 16, va_arg(args, int)).ptr - text);
        text[length] = '\0';
    } else {
        length = std::vsnprintf(text, sizeof text, format, args);
    }
    va_end(args);
    if (length < 0) {
        return -1;
    }
    endOnWholeCharacter(text, length);
    return DrawTextFont(x, y, text, color, font, 0, 0);
}
