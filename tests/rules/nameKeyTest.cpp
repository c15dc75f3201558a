// The board's ruling on claimed names, as tables: names it takes, look-alikes that share a key
// (and near names that do not), names that would show blank, and marks stacked or on nothing.
#include "rules/nameKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// A name the board must take. The field why becomes the test's instance name through the generator
// lambda, so it may hold only letters, digits and underscores. The field shown is the form
// expected back, which may differ from name: e followed by U+0308 comes back as U+00EB, e with
// U+0323 and U+0302 comes back as U+1EC7, spaces at the ends are dropped, and a double space
// becomes one.
struct accepted {
    const char* why;
    std::string name;
    std::string shown;
};

class nameAccepted : public testing::TestWithParam<accepted> {};

// An accepted name has an empty problem, the expected shown form and a key that is not empty. No
// key value is fixed here; keys are only compared with each other in nameLookAlike.
TEST_P(nameAccepted, standsWithAKey) {
    const nameRuling ruling = ruleOnName(GetParam().name);
    EXPECT_EQ(ruling.problem, "");
    EXPECT_EQ(ruling.shown, GetParam().shown);
    EXPECT_FALSE(ruling.key.empty());
}

// Each instance is named by its why field. A failure then reads as, for example,
// cases/nameAccepted.standsWithAKey/diaeresis.
INSTANTIATE_TEST_SUITE_P(
    cases, nameAccepted,
    testing::Values(accepted{"latin", "Ada L", "Ada L"},
                    accepted{"diaeresis", "Zo\u00EB", "Zo\u00EB"},
                    accepted{"diaeresisComposedWhenShown", "Zoe\u0308", "Zo\u00EB"},
                    accepted{"acute", "Jos\u00E9 M", "Jos\u00E9 M"},
                    accepted{"han", "\u5C0F\u660E", "\u5C0F\u660E"},
                    accepted{"cyrillic", "\u0410\u0434\u0430", "\u0410\u0434\u0430"},
                    accepted{"devanagariSigns", "\u0928\u092E\u0938\u094D\u0924\u0947",
                             "\u0928\u092E\u0938\u094D\u0924\u0947"},
                    accepted{"twoMarksOnALetter", "e\u0323\u0302", "\u1EC7"},
                    accepted{"spaceAfterTidied", "Ada L ", "Ada L"},
                    accepted{"spaceBeforeTidied", " Ada L", "Ada L"},
                    accepted{"doubleSpaceTidied", "Ada  L", "Ada L"}),
    [](const auto& info) { return std::string(info.param.why); });

// Two names and whether their keys must match. The answer is true when the second only looks like
// the first: a Cyrillic A, full-width letters, other case, extra spaces or a decomposed diaeresis.
// It is false when a reader can tell the two apart, as with AdaL against Ada L.
struct pair {
    const char* why;
    std::string first;
    std::string second;
    bool sameKey;
};

class nameLookAlike : public testing::TestWithParam<pair> {};

// Both names must be accepted before their keys mean anything. Joining the two problems gives an
// empty string only when both are empty, so one ASSERT covers both and ends the case otherwise. On
// a mismatch both keys are printed.
TEST_P(nameLookAlike, sharesAKeyOnlyWhenItLooksTheSame) {
    const nameRuling first = ruleOnName(GetParam().first);
    const nameRuling second = ruleOnName(GetParam().second);
    ASSERT_EQ(first.problem + second.problem, "");
    EXPECT_EQ(first.key == second.key, GetParam().sameKey) << first.key << " / " << second.key;
}

INSTANTIATE_TEST_SUITE_P(cases, nameLookAlike,
                         testing::Values(pair{"again", "Ada L", "Ada L", true},
                                         pair{"cyrillicA", "Ada L", "\u0410da L", true},
                                         pair{"spaceAfter", "Ada L", "Ada L ", true},
                                         pair{"spaceBefore", "Ada L", " Ada L", true},
                                         pair{"doubleSpace", "Ada L", "Ada  L", true},
                                         pair{"case", "Ada L", "ADA l", true},
                                         pair{"fullWidth", "Ada", "\uFF21\uFF44\uFF41", true},
                                         pair{"combiningDiaeresis", "Zo\u00EB", "Zoe\u0308", true},
                                         pair{"anotherLetter", "Ada L", "Ada M", false},
                                         pair{"noDiaeresis", "Zo\u00EB", "Zoe", false},
                                         pair{"spaceBetween", "AdaL", "Ada L", false},
                                         pair{"anotherHan", "\u5C0F\u660E", "\u5C0F\u6797", false}),
                         [](const auto& info) { return std::string(info.param.why); });

// A name the board refuses. The field says is a piece of text that must appear somewhere in the
// problem. Because it is matched with find, the rest of the message may change without breaking
// the case.
struct refused {
    const char* why;
    std::string name;
    const char* says;
};

// Three tables below share this check: blank, stacked and sharedRule. twoMarksOnALetter is
// accepted above, while threeOnALetter is refused here, so the limit falls at two marks on one
// letter.
class nameRefused : public testing::TestWithParam<refused> {};

// A refusal must contain says, stay on one line with no '\n', and leave the key empty. An empty
// key keeps a refused name from ever matching another's key.
TEST_P(nameRefused, saysWhyInOneLine) {
    const nameRuling ruling = ruleOnName(GetParam().name);
    EXPECT_NE(ruling.problem.find(GetParam().says), std::string::npos) << ruling.problem;
    EXPECT_EQ(ruling.problem.find('\n'), std::string::npos);
    EXPECT_EQ(ruling.key, "");
}

// Blank: each would put an empty-looking or invisible entry on the board.
INSTANTIATE_TEST_SUITE_P(
    blank, nameRefused,
    testing::Values(refused{"hangulFiller", "\u3164", "U+3164, a filler"},
                    refused{"choseongJungseongFillers", "\u115F\u1160", "U+115F, a filler"},
                    refused{"halfwidthFiller", "Ada\uFFA0", "U+FFA0, a filler"},
                    refused{"brailleBlanks", repeated("\u2800", 3), "U+2800, a blank symbol"},
                    refused{"hairSpaces", repeated("\u200A", 5), "U+200A, a space other"},
                    refused{"noBreakSpace", "Ada\u00A0L", "U+00A0, a space other"},
                    refused{"ideographicSpace", "Ada\u3000L", "U+3000, a space other"},
                    refused{"variationSelectors", repeated("\uFE0F", 20), "U+FE0F, which shows"},
                    refused{"graphemeJoiners", "\u034F\u034F", "U+034F, which shows"},
                    refused{"zeroWidthSpace", "Ada\u200BL", "U+200B, which shows"},
                    refused{"onlyPlainSpaces", "   ", "empty"}, refused{"empty", "", "empty"}),
    [](const auto& info) { return std::string(info.param.why); });

// Stacked: marks that pile up on a letter or hang on nothing.
INSTANTIATE_TEST_SUITE_P(
    stacked, nameRefused,
    testing::Values(refused{"twentyOnALetter", "a" + repeated("\u0301", 20), "stacks more"},
                    refused{"threeOnALetter", "a\u0301\u0301\u0301", "stacks more"},
                    refused{"twentyOnNothing", repeated("\u0301", 20), "follows no letter"},
                    refused{"afterASpace", "Ada \u0301L", "follows no letter"},
                    refused{"afterADigit", "Ada 1\u0301", "follows no letter"}),
    [](const auto& info) { return std::string(info.param.why); });

// The shared rule still holds: what the game refuses, the board refuses too.
INSTANTIATE_TEST_SUITE_P(sharedRule, nameRefused,
                         testing::Values(refused{"notUtf8", "Ada\xC3", "not valid UTF-8"},
                                         refused{"tab", "Ada\tL", "control"},
                                         refused{"tooLong", repeated("a", 21), "longer than 20"}),
                         [](const auto& info) { return std::string(info.param.why); });

}  // namespace
