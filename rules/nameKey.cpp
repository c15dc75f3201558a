// Names judged by how they look, with ICU: its character properties, its normalisers and its
// spoof checker's confusable skeleton. Only the board links it; the game checks names with the
// ICU-free rule of playerName.cpp alone.
#include "rules/nameKey.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "rules/playerName.h"

namespace {

// A letter with more marks than this is a stack: Vietnamese, say, never needs a third.
constexpr int mostMarksOnALetter = 2;
// Hangul fillers: letters by category, blank to the eye.
constexpr std::array<UChar32, 4> fillers = {0x3164, 0x115F, 0x1160, 0xFFA0};
constexpr UChar32 brailleBlank = 0x2800;

void need(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
    }
}

std::string codePoint(UChar32 c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// Why c would show blank or as nothing at all; empty when it shows.
std::string blankProblem(UChar32 c) {
    const std::string holds = "the name holds " + codePoint(c);
    if (std::find(fillers.begin(), fillers.end(), c) != fillers.end()) {
        return holds + ", a filler that shows blank";
    }
    if (c == brailleBlank) {
        return holds + ", a blank symbol";
    }
    const bool control = u_charType(c) == U_CONTROL_CHAR;  // playerName.cpp's to refuse
    if (c != ' ' && !control && (u_isUWhiteSpace(c) || u_charType(c) == U_SPACE_SEPARATOR)) {
        return holds + ", a space other than the plain one";
    }
    if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
        return holds + ", which shows as nothing";
    }
    return {};
}

// The first code point of name that would show blank, or why name is not UTF-8.
std::string firstBlankProblem(std::string_view name) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(name.size());
    for (std::int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            return playerNameProblem(name);  // which says it is not UTF-8
        }
        if (std::string problem = blankProblem(c); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

bool isMark(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

bool isLetter(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
}

// Why the name, decomposed (NFD: "á" is "a" and its acute), would show marks on nothing or
// stacked on one letter.
std::string stackProblem(const icu::UnicodeString& decomposed) {
    bool onLetter = false;
    int marks = 0;
    for (std::int32_t at = 0; at < decomposed.length(); at = decomposed.moveIndex32(at, 1)) {
        const UChar32 c = decomposed.char32At(at);
        if (!isMark(c)) {
            onLetter = isLetter(c);
            marks = 0;
        } else if (!onLetter) {
            return "the name holds a combining mark (" + codePoint(c) + ") that follows no letter";
        } else if (++marks > mostMarksOnALetter) {
            return "the name stacks more than " + std::to_string(mostMarksOnALetter) +
                   " marks on one letter";
        }
    }
    return {};
}

// Plain spaces trimmed at both ends and each run of them made one.
icu::UnicodeString tidySpaces(const icu::UnicodeString& text) {
    icu::UnicodeString tidy;
    for (std::int32_t at = 0; at < text.length(); ++at) {
        const bool space = text[at] == u' ';
        if (!space || (!tidy.isEmpty() && tidy[tidy.length() - 1] != u' ')) {
            tidy.append(text[at]);
        }
    }
    return tidy.trim();
}

icu::UnicodeString normalized(const icu::Normalizer2* form, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = form->normalize(text, status);
    need(status, "normalising a name");
    return out;
}

const USpoofChecker& spoofChecker() {
    static const std::unique_ptr<USpoofChecker, decltype(&uspoof_close)> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, decltype(&uspoof_close)> opened(uspoof_open(&status),
                                                                       uspoof_close);
        need(status, "opening ICU's spoof checker");
        return opened;
    }();
    return *checker;
}

std::string skeleton(const std::string& text) {
    std::string out(text.size() * 4 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length =
        uspoof_getSkeletonUTF8(&spoofChecker(), 0, text.data(), static_cast<int32_t>(text.size()),
                               out.data(), static_cast<int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), '\0');
        status = U_ZERO_ERROR;
        uspoof_getSkeletonUTF8(&spoofChecker(), 0, text.data(), static_cast<int32_t>(text.size()),
                               out.data(), length, &status);
    }
    need(status, "finding a name's skeleton");
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

nameRuling ruleOnName(std::string_view name) {
    nameRuling ruling;
    ruling.problem = firstBlankProblem(name);
    if (!ruling.problem.empty()) {
        return ruling;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* composing = icu::Normalizer2::getNFCInstance(status);
    const icu::Normalizer2* decomposing = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* folding = icu::Normalizer2::getNFKCCasefoldInstance(status);
    need(status, "loading ICU's normalisers");
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
    ruling.problem = stackProblem(normalized(decomposing, text));
    if (ruling.problem.empty()) {
        ruling.problem = playerNameProblem(name);
    }
    if (!ruling.problem.empty()) {
        return ruling;
    }
    tidySpaces(normalized(composing, text)).toUTF8String(ruling.shown);
    std::string folded;
    tidySpaces(normalized(folding, text)).toUTF8String(folded);
    ruling.key = skeleton(folded);
    return ruling;
}
