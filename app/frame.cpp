// Frame pacing and the shut-down sequence shared by the three scenes.
#include "app/frame.h"

#include <cstdint>
#include <cstdlib>

#include "app/common.h"
#include "platform/journal/journal.h"
#include "platform/platform.h"

void syncFrame() {
    // TickMs counts 31 bits and wraps; taking the difference modulo 2^31 keeps the pacing
    // right in the frame where it wraps.
    const auto elapsed = static_cast<int>(
        (static_cast<std::uint32_t>(TickMs()) - static_cast<std::uint32_t>(frameStartTime)) &
        0x7FFFFFFFu);
    if (elapsed < frameMs) {
        WaitMs(frameMs - elapsed);
    }
}

void shutDown() {
    HaltMusic();
    ReleaseAllImages(0);
    ReleaseAllSounds(0);
    PlatformEnd();
}

namespace {

void (*programExit)() = nullptr;  // see setProgramExit

}  // namespace

void setProgramExit(void (*exitRun)()) {
    programExit = exitRun;
}

void exitProgram() {
    shutDown();
    if (programExit) {
        programExit();
    }
    std::exit(0);
}

bool escapeRequested() {
    if (journal::KeyIsDown(KeyEscape) == 1) {
        sceneNo = sceneQuit;
        return true;
    }
    return false;
}
