// The recording's format as the rest of the journal names it: what each kind of answer and each
// part of the game's state is called in a message, and what a kit can answer at all. The bytes
// themselves are written in journalWriter.cpp and read in journalReader.cpp; each record is one
// byte, the kind in its high four bits and a small value or flags in its low four, followed by
// varints where the answer needs them (journalBytes.h holds the layout both share).
#include "platform/journal/journalFormat.h"

namespace journal {
namespace {

bool within(int v, int low, int high) {
    return v >= low && v <= high;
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
                                        "the end of a game",
                                        "the round's seed"};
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
            return a.value == -1 || (a.value == 0 && within(a.x, mouseLeftmost, mouseRightmost) &&
                                     within(a.y, mouseTopmost, mouseBottommost));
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
        case answerKind::roundSeed:
            return a.value == roundSeedGiven || (a.value == roundSeedPending && a.seed == 0);
        case answerKind::table:
        case answerKind::state:
        case answerKind::gameEnd:
            return true;
    }
    return false;
}

}  // namespace journal
