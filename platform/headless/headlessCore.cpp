// The test kit's window, input and time: a virtual clock and a per-frame input script.
#include <utility>

#include "platform/headless/headlessState.h"
#include "platform/platform.h"

namespace headless {
namespace detail {

// The one kit state both test-kit files share, built on first use; reset() replaces it whole.
kitState& state() {
    static kitState s;
    return s;
}

// While only checking a recording nothing is kept; otherwise calls pile up until
// PumpWindowMessages moves them to the previous frame's log.
void log(const char* name, std::initializer_list<double> args, std::string_view text) {
    kitState& s = state();
    if (!s.checkingOnly) {
        s.calls.push_back(call{name, std::vector<double>(args), std::string(text)});
    }
}

// The script is asked at most once per frame: inputTaken is cleared at each PumpWindowMessages and
// by setScript, so a script set mid-frame answers for that frame. With no script the default input
// holds, the mouse at 400,300. A scripted close sets closed, which nothing but reset clears.
const input& frameInput() {
    kitState& s = state();
    if (!s.inputTaken) {
        s.frameInput = s.inputScript ? s.inputScript(s.frame) : input{};
        s.inputTaken = true;
        if (s.frameInput.closeWindow) {
            s.closed = true;
        }
    }
    return s.frameInput;
}

// Called from KeyIsDown and ClearFrame. With backgroundMs 500, the first such call in a frame
// moves the clock 500 ms and logs Paused; later calls that frame do nothing.
void pauseIfInBackground() {
    kitState& s = state();
    const input& in = frameInput();
    if (in.backgroundMs > 0 && !s.pausedThisFrame && !s.closed) {
        s.pausedThisFrame = true;
        s.clock += in.backgroundMs;
        log("Paused", {static_cast<double>(in.backgroundMs)});
    }
}

}  // namespace detail

using detail::state;

void reset() {
    state() = detail::kitState{};
}

void setScript(script s) {
    state().inputScript = std::move(s);
    state().inputTaken = false;
}

void setCheckingOnly(bool on) {
    state().checkingOnly = on;
}

void setInput(const input& in) {
    setScript([in](int) { return in; });
}

int frameNumber() {
    return state().frame;
}

void setFrameHook(std::function<void(int, const std::vector<call>&)> hook) {
    state().frameHook = std::move(hook);
}

const std::vector<call>& currentFrameCalls() {
    return state().calls;
}

const std::vector<call>& lastFrameCalls() {
    return state().previousCalls;
}

long long clockMs() {
    return state().clock;
}

void advanceClock(long long ms) {
    state().clock += ms;
}

void setClock(long long ms) {
    state().clock = ms;
}

const std::vector<int>& waits() {
    return state().waits;
}

void failInit(bool fail) {
    state().initFails = fail;
}

bool cursorVisible() {
    return state().cursorShown;
}

std::string windowCaption() {
    return state().caption;
}

}  // namespace headless

using headless::detail::frameInput;
using headless::detail::log;
using headless::detail::state;

const char* KitName() {
    return "headless";
}

int SetWindowCaption(const char* text) {
    state().caption = text ? text : "";
    return 0;
}

int ChangeWindowMode(int) {
    return 0;
}

int SetScreenSize(int, int, int, int) {
    return 0;
}

// A failInit(true) stays in force, so every PlatformInit fails until failInit(false) or reset.
int PlatformInit() {
    headless::detail::kitState& s = state();
    s.up = !s.initFails;
    return s.up ? 0 : -1;
}

// Clearing the tables keeps their handle counters, so handles given out after a new PlatformInit
// never repeat the old ones.
int PlatformEnd() {
    headless::detail::kitState& s = state();
    log("PlatformEnd", {});
    s.up = false;
    s.images.clear();
    s.sounds.clear();
    s.fonts.clear();
    s.music.clear();
    return 0;
}

int PumpWindowMessages() {
    headless::detail::kitState& s = state();
    // The hook then sees this frame's log ending with the PumpWindowMessages entry.
    frameInput();  // a close request scripted for this frame arrives even if nothing asked
    log("PumpWindowMessages", {});
    if (s.frameHook) {
        s.frameHook(s.frame, s.calls);
    }
    s.previousCalls = std::move(s.calls);
    // A moved-from vector is left in an unspecified state; clearing makes the new frame start
    // empty.
    s.calls.clear();
    s.waits.clear();  // kept a frame at a time, as the log is: a long replay holds no past
    ++s.frame;
    s.inputTaken = false;
    s.pausedThisFrame = false;
    // Once closed, this and every later frame answer -1.
    return s.closed ? -1 : 0;
}

int SetKitSettingsFile(const char* /*file*/) {
    return 0;  // the test kit keeps no choices of the player's
}

int SetCursorVisible(int show) {
    state().cursorShown = show != 0;
    return 0;
}

int QueryMousePos(int* x, int* y) {
    const headless::input& in = frameInput();
    if (x) {
        *x = in.mouseX;
    }
    if (y) {
        *y = in.mouseY;
    }
    return 0;
}

int QueryMouseButtons() {
    return frameInput().buttons;
}

int KeyIsDown(int code) {
    headless::detail::pauseIfInBackground();
    return code == KeyEscape && frameInput().escape ? 1 : 0;
}

int TickMs() {
    // Masked to 31 bits, so at 2147483648 ms the tick count wraps to 0 instead of going negative.
    return static_cast<int>(state().clock & 0x7FFFFFFF);
}

int WaitMs(int ms) {
    // Every wait is recorded, zero or negative too, but only a positive one moves the clock.
    state().waits.push_back(ms);
    if (ms > 0) {
        state().clock += ms;
    }
    return 0;
}
