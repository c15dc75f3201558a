// The kit's answers through the journal: handed on, recorded, or replaced by the recording's.
// In a replay the real Escape key and the real window's close request are still asked for, so
// the player can end a replay early. The world board's round seed passes the same way.
#include <algorithm>
#include <utility>

#include "platform/journal/journal.h"
#include "platform/journal/journalState.h"
#include "platform/platform.h"

namespace journal {
namespace {

using detail::mode;

bool replayingNow() {
    return detail::current() == mode::replaying;
}

// The answer a scalar operation gives: the kit's, noted when recording, or the recording's.
template <typename ask>
int scalarAnswer(answerKind kind, ask kitAnswer) {
    answer a;
    if (replayingNow() && detail::take(kind, a)) {
        return a.value;
    }
    const int value = kitAnswer();
    if (detail::current() == mode::recording) {
        detail::note(answer{kind, value});
    }
    return value;
}

// Two values handed back through pointers with the result (the mouse, a picture's size).
template <typename ask>
int pairAnswer(answerKind kind, int* x, int* y, ask kitAnswer) {
    answer a;
    if (replayingNow() && detail::take(kind, a)) {
        if (a.value != -1 && x && y) {
            *x = a.x;
            *y = a.y;
        }
        return a.value;
    }
    int kx = 0;
    int ky = 0;
    const int value = kitAnswer(&kx, &ky);
    if (value != -1 && x && y) {
        *x = kx;
        *y = ky;
    }
    if (detail::current() == mode::recording) {
        detail::note(value == -1 ? answer{kind, -1} : answer{kind, value, kx, ky});
    }
    return value;
}

// See setRoundSeedSource. Kept across recordings and stop(): a desktop board game ends its
// recording with its round, and the rounds after it are the player's alone.
struct roundSeedAsking {
    std::function<roundSeedAnswer()> source;
    bool settled = false;  // a seed came, or a game ended: no more rounds are ranked
};

roundSeedAsking& asking() {
    static roundSeedAsking a;
    return a;
}

// The source's answer as a record; false for none, which is never recorded.
bool askSource(answer& a) {
    roundSeedAsking& ask = asking();
    const roundSeedAnswer got = ask.source && !ask.settled ? ask.source() : roundSeedAnswer{};
    if (got.state == roundSeedState::none) {
        return false;
    }
    ask.settled = got.state == roundSeedState::seed;
    a.value = ask.settled ? roundSeedGiven : roundSeedPending;
    a.seed = ask.settled ? got.seed : 0;
    if (detail::current() == mode::recording) {
        detail::note(a);
    }
    return true;
}

}  // namespace

void detail::roundsSettled() {
    asking().settled = true;
}

void setRoundSeedSource(std::function<roundSeedAnswer()> source) {
    asking() = roundSeedAsking{std::move(source)};
}

roundSeedAnswer roundSeed() {
    answer a{answerKind::roundSeed};
    const bool answered = replayingNow() ? detail::nextIs(answerKind::roundSeed) &&
                                               detail::take(answerKind::roundSeed, a)
                                         : askSource(a);
    if (!answered) {
        return {};
    }
    if (a.value == roundSeedGiven) {
        return {roundSeedState::seed, a.seed};
    }
    return {roundSeedState::pending};
}

int QueryMousePos(int* x, int* y) {
    return pairAnswer(answerKind::mousePos, x, y, [](int* kx, int* ky) {
        const int value = ::QueryMousePos(kx, ky);
        // A window far wider or taller than the picture's shape can put the mouse farther out
        // than a recording may hold it: the game takes it at the edge of that reach, far off the
        // picture either way, so that an honest game's recording is never refused for it.
        *kx = std::clamp(*kx, mouseLeftmost, mouseRightmost);
        *ky = std::clamp(*ky, mouseTopmost, mouseBottommost);
        return value;
    });
}

int QueryMouseButtons() {
    return scalarAnswer(answerKind::buttons, [] { return ::QueryMouseButtons(); });
}

int KeyIsDown(int code) {
    // The real key is asked in a replay too (which also pauses it in the background).
    const int real = ::KeyIsDown(code);
    if (replayingNow() && real == 1 && code == KeyEscape) {
        detail::endReplayEarly();
        return real;
    }
    return scalarAnswer(answerKind::key, [real] { return real; });
}

int PumpWindowMessages() {
    const int real = ::PumpWindowMessages();
    detail::frameEnded();
    if (replayingNow() && real == -1) {
        detail::endReplayEarly();
        return real;
    }
    return scalarAnswer(answerKind::pump, [real] { return real; });
}

int SoundIsPlaying(int sound) {
    return scalarAnswer(answerKind::sound, [sound] { return ::SoundIsPlaying(sound); });
}

int MusicIsPlaying() {
    return scalarAnswer(answerKind::music, [] { return ::MusicIsPlaying(); });
}

int QueryImageSize(int image, int* w, int* h) {
    return pairAnswer(answerKind::imageSize, w, h,
                      [image](int* kw, int* kh) { return ::QueryImageSize(image, kw, kh); });
}

}  // namespace journal
