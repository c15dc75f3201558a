// The board's name rule: counted in characters, not bytes; anything that does not print, or is
// not UTF-8, refused with a line saying why.
#include "rules/playerName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One case. The field name is the gtest instance name, playerName holds the raw bytes checked, and
// valid says whether playerNameProblem must return an empty string.
struct nameCase {
    const char* name;
    std::string playerName;
    bool valid;
};

class playerNameTest : public ::testing::TestWithParam<nameCase> {};

// playerNameProblem returns an empty string for a name it takes and a reason otherwise. The test
// checks that emptiness agrees with valid, and that any reason fits on one line.
TEST_P(playerNameTest, takesPrintableNamesOfOneToTwentyCharacters) {
    const nameCase& c = GetParam();
    const std::string why = playerNameProblem(c.playerName);
    EXPECT_EQ(why.empty(), c.valid) << why;
    if (!c.valid) {
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(why.find('\n'), std::string::npos);
    }
}

// The limit is counted in characters. twentyAscii passes, twentyOneAscii fails and twentyAccented
// passes at 40 bytes. onlySpaces mixes plain spaces with a two-byte space, which must still count
// as empty. The later cases, from loneContinuation to beyondUnicode, must each be refused as not
// valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    cases, playerNameTest,
    ::testing::Values(
        nameCase{"plain", "ada", true}, nameCase{"oneCharacter", "x", true},
        nameCase{"spaceInside", "Ada L", true}, nameCase{"twentyAscii", std::string(20, 'a'), true},
        nameCase{"twentyOneAscii", std::string(21, 'a'), false}, nameCase{"empty", "", false},
        nameCase{"onlySpaces", "  \xC2\xA0", false},
        // 20 characters of two bytes each: 40 bytes, still a name.
        nameCase{"twentyAccented",
                 [] {
                     // Twenty copies of a two-byte sequence make 20 characters in 40 bytes, so a
                     // limit that counted bytes would refuse this name.
                     std::string s;
                     for (int i = 0; i < 20; ++i)
                         s += "\xC3\xA9";
                     return s;
                 }(),
                 true},
        nameCase{"emojiAndCjk", "\xF0\x9F\x8E\xAF \xE7\x8B\x99\xE6\x92\x83", true},
        nameCase{"tab", "a\tb", false}, nameCase{"newline", "a\nb", false},
        nameCase{"delete", "a\x7F", false}, nameCase{"nul", std::string("a\0b", 3), false},
        nameCase{"c1Control", "a\xC2\x85", false},
        nameCase{"zeroWidthSpace", "a\xE2\x80\x8B", false},
        nameCase{"rightToLeftOverride",
                 "\xE2\x80\xAE"
                 "nimda",
                 false},
        nameCase{"softHyphen", "a\xC2\xAD", false},
        nameCase{"byteOrderMark",
                 "\xEF\xBB\xBF"
                 "a",
                 false},
        nameCase{"lineSeparator", "a\xE2\x80\xA8", false},
        nameCase{"privateUse", "a\xEE\x80\x80", false},
        nameCase{"privateUsePlane16", "\xF4\x8F\xBF\xBD", false},
        nameCase{"tagCharacter", "a\xF3\xA0\x80\x81", false},
        nameCase{"nonCharacter", "a\xEF\xBF\xBF", false},
        nameCase{"loneContinuation", "a\x80", false}, nameCase{"cutShort", "a\xE2\x82", false},
        nameCase{"overlongSlash", "\xC0\xAF", false}, nameCase{"surrogate", "\xED\xA0\x80", false},
        nameCase{"beyondUnicode", "\xF4\x90\x80\x80", false}),
    [](const ::testing::TestParamInfo<nameCase>& info) { return info.param.name; });

}  // namespace
