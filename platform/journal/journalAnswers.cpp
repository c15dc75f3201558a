// The kit's answers through the journal: handed on, recorded, or replaced by the recording's.
// In a replay the real Escape key and the real window's close request are still asked for, so
// the player can end a replay early.
#include <algorithm>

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

}  // namespace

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
