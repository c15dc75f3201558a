// The web kit's window, input and time: the page's canvas stands for the window, the tab's
// visibility for its focus, and waits hand the page back to the browser until their deadline.
#include <cmath>

#include "platform/platform.h"
#include "platform/web/webImports.h"

namespace {

struct screen {
    int width = 800;
    int height = 600;
    bool up = false;
};

screen& kit() {
    static screen s;
    return s;
}

}  // namespace

const char* KitName() {
    return "web";
}

int SetWindowCaption(const char* text) {
    if (text == nullptr) {
        return -1;
    }
    webSetCaption(text);
    return 0;
}

int ChangeWindowMode(int /*windowed*/) {
    return 0;  // the page decides how big the picture is shown
}

int SetScreenSize(int width, int height, int /*bits*/, int /*refresh*/) {
    if (width <= 0 || height <= 0) {
        return -1;
    }
    kit().width = width;
    kit().height = height;
    return 0;
}

int PlatformInit() {
    kit().up = webInit(kit().width, kit().height) == 0;
    return kit().up ? 0 : -1;
}

int PlatformEnd() {
    if (kit().up) {
        webEnd();
        kit().up = false;
    }
    return 0;
}

// A page cannot be asked to close from inside: closing the tab ends everything at once.
int PumpWindowMessages() {
    if (kit().up) {
        webYieldIfDue();
    }
    return 0;
}

int SetKitSettingsFile(const char* /*file*/) {
    return 0;  // the page keeps the player's choices in the browser's storage
}

int SetCursorVisible(int show) {
    webSetCursorVisible(show);
    return 0;
}

int QueryMousePos(int* x, int* y) {
    if (!kit().up || x == nullptr || y == nullptr) {
        return -1;
    }
    webMousePos(x, y);
    return 0;
}

int QueryMouseButtons() {
    return kit().up ? webTakeButtons() : 0;
}

int KeyIsDown(int code) {
    if (!kit().up) {
        return 0;
    }
    webWaitWhileHidden();
    return webTakeKey(code);
}

int TickMs() {
    return static_cast<int>(static_cast<long long>(webNowMs()) & 0x7FFFFFFF);
}

// Counted from the moment the clock's current whole millisecond began, so that TickMs has moved
// on by exactly `ms` when the wait ends, never less. A frame that asks for 16 minus the whole
// milliseconds it took then ends 16 of them after it noted its start, not 16 plus the fraction
// of a millisecond its own work took, which would lengthen every frame by that fraction.
int WaitMs(int ms) {
    if (ms > 0) {
        webSleepUntil(std::floor(webNowMs()) + ms);
    }
    return 0;
}

int ClearFrame() {
    if (!kit().up) {
        return -1;
    }
    webWaitWhileHidden();
    webClear();
    return 0;
}
